#pragma once
// BIFF8 record identifiers and limits shared by the .xls reader and writer,
// little-endian access to record bodies, and how both report a failure.

#include "fitcore/numtext.h"
#include "sheetgrid/tablefile.h"

#include <QByteArray>

#include <bit>
#include <cstdint>
#include <string>

namespace xls {

// Record identifiers (BIFF8).
enum RecordId : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kStyle = 0x0293,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kBof = 0x0809,
};

inline constexpr std::uint16_t kBiff8Version = 0x0600;
inline constexpr std::uint16_t kBofGlobals = 0x0005;
inline constexpr std::uint16_t kBofWorksheet = 0x0010;

// Body bytes of one record; longer data continue in CONTINUE records.
inline constexpr int kMaxRecordBody = 8224;
// The size of a BIFF8 sheet and of one cell text.
inline constexpr int kMaxRows = 65'536;
inline constexpr int kMaxColumns = 256;
inline constexpr int kMaxTextUnits = 32'767;

[[noreturn]] inline void fail(const std::string &what)
{
    throw tablefile::FileError(what);
}

inline std::string num(std::int64_t value)
{
    return fitcore::numberText(value);
}

// Little-endian reads; the caller has checked the bounds.
inline std::uint8_t u8At(const char *p)
{
    return static_cast<std::uint8_t>(*p);
}
inline std::uint16_t u16At(const char *p)
{
    return static_cast<std::uint16_t>(u8At(p) | (u8At(p + 1) << 8));
}
inline std::uint32_t u32At(const char *p)
{
    return static_cast<std::uint32_t>(u16At(p)) | (static_cast<std::uint32_t>(u16At(p + 2)) << 16);
}
inline double f64At(const char *p)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(u32At(p)) | (static_cast<std::uint64_t>(u32At(p + 4)) << 32);
    return std::bit_cast<double>(bits);
}

// Little-endian writes appended to a byte array.
inline void putU8(QByteArray &out, std::uint8_t v)
{
    out.append(static_cast<char>(v));
}
inline void putU16(QByteArray &out, std::uint16_t v)
{
    putU8(out, static_cast<std::uint8_t>(v & 0xFF));
    putU8(out, static_cast<std::uint8_t>(v >> 8));
}
inline void putU32(QByteArray &out, std::uint32_t v)
{
    putU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    putU16(out, static_cast<std::uint16_t>(v >> 16));
}

} // namespace xls
