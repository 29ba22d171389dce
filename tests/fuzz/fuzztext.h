#pragma once
// The text a fuzz input stands for: even lengths are raw UTF-16 (unpaired
// surrogates included), odd lengths UTF-8.
#include <QString>

#include <cstddef>
#include <cstdint>

inline QString fuzzText(const std::uint8_t *data, std::size_t size)
{
    if (size % 2 == 0)
        return QString(reinterpret_cast<const QChar *>(data), static_cast<qsizetype>(size / 2));
    return QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}
