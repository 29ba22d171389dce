"""Builds the committed .xls fixtures record by record (BIFF8 as published),
wraps each workbook stream in a compound file with python3-xlwt's container
writer, and checks each file with python3-xlrd:

    python3 make_formula_fixtures.py [FOLDER, default: this script's folder]

formulas.xls   formula cells with stored results (number, text in a STRING
               record continued in a CONTINUE record, boolean, error, empty
               text), shared strings with rich-text runs, extension data and a
               text whose characters change width after a CONTINUE, NUMBER,
               RK, MULRK, BOOLERR, LABEL, RSTRING, BLANK cells, an embedded
               chart block, a second sheet
biff5.xls      an Excel 5.0/95 (BIFF5/7) workbook
encrypted.xls  a BIFF8 workbook with a FILEPASS record (password protected)
"""
import os
import struct
import sys

import xlrd
from xlwt.CompoundDoc import XlsDoc

folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def rec(rid, body=b""):
    return struct.pack("<HH", rid, len(body)) + body


def bof(kind, version=0x0600):
    if version == 0x0600:
        return rec(0x0809, struct.pack("<HHHHII", version, kind, 0x0DBB, 0x07CC, 0, 6))
    return rec(0x0809, struct.pack("<HHHH", version, kind, 0x0DBB, 0x07CC))


EOF_ = rec(0x000A)


def ustr(text, length_bytes=2):
    """An unformatted string: length, flags, characters (8-bit when they fit)."""
    try:
        chars, flag = text.encode("latin-1"), 0
    except UnicodeEncodeError:
        chars, flag = text.encode("utf-16-le"), 1
    count = len(text.encode("utf-16-le")) // 2
    head = struct.pack("<B" if length_bytes == 1 else "<H", count)
    return head + bytes([flag]) + chars


def cell(row, col, xf=15):
    return struct.pack("<HHH", row, col, xf)


def formula(row, col, result, tokens):
    return rec(0x0006, cell(row, col) + result + struct.pack("<HIH", 0, 0, len(tokens)) + tokens)


def marked(kind, value=0):
    return bytes([kind, 0, value, 0, 0, 0, 0xFF, 0xFF])


def rk_int(value):
    return (value << 2) | 0x02


def globals_records(sheet_names, sst_records=b"", extra=b""):
    """Globals with placeholders for the sheet offsets; returns (bytes, offset positions)."""
    out = bof(0x0005) + extra + rec(0x0042, struct.pack("<H", 1200))
    font = struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + ustr("Arial", 1)
    out += rec(0x0031, font) * 4
    xf_style = struct.pack("<HHHBBBBIIH", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0, 0, 0x20C0)
    xf_cell = struct.pack("<HHHBBBBIIH", 0, 0, 0x0001, 0x20, 0, 0, 0, 0, 0, 0x20C0)
    out += rec(0x00E0, xf_style) * 15 + rec(0x00E0, xf_cell)
    positions = []
    for name in sheet_names:
        positions.append(len(out) + 4)
        out += rec(0x0085, struct.pack("<IBB", 0, 0, 0) + ustr(name, 1))
    out += sst_records + EOF_
    return bytearray(out), positions


def workbook(sheet_names, sheets, sst_records=b"", extra=b""):
    stream, positions = globals_records(sheet_names, sst_records, extra)
    for pos, body in zip(positions, sheets):
        struct.pack_into("<I", stream, pos, len(stream))
        stream += body
    return bytes(stream)


def save(name, stream):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        XlsDoc().save(f, stream)
    return path


# ---- formulas.xls ----------------------------------------------------------------

long_text = "L" * 5000 + "数" * 3000  # 8-bit in the SST record, 16-bit after the CONTINUE
strings = ["plain", "rich text", "ext 数据", long_text]
sst = struct.pack("<II", 9, len(strings))
sst += ustr("plain")
sst += struct.pack("<HBH", 9, 0x08, 2) + b"rich text" + struct.pack("<HHHH", 0, 1, 4, 2)  # two runs
ext = b"\x01\x00\x08\x00" + b"\x00" * 8
sst += struct.pack("<HBI", 6, 0x05, len(ext)) + "ext 数据".encode("utf-16-le") + ext
sst += struct.pack("<HB", len(long_text), 0x00) + b"L" * 5000
sst_records = rec(0x00FC, sst)
# The CONTINUE starts with the width flag: the rest of the characters are 16-bit.
sst_records += rec(0x003C, b"\x01" + ("数" * 3000).encode("utf-16-le"))
assert len(sst) <= 8224

long_result = "R" * 6000 + "果" * 2000
string_record = rec(0x0207, struct.pack("<HB", len(long_result), 0) + b"R" * 6000)
string_record += rec(0x003C, b"\x01" + ("果" * 2000).encode("utf-16-le"))

tint = lambda v: b"\x1E" + struct.pack("<H", v)
tstr = lambda s: b"\x17" + ustr(s, 1)
sheet1 = bof(0x0010)
sheet1 += rec(0x0200, struct.pack("<IIHHH", 0, 11, 0, 6, 0))
sheet1 += formula(0, 0, struct.pack("<d", 3.0), tint(1) + tint(2) + b"\x03")  # =1+2
sheet1 += formula(0, 1, marked(0), tstr("ab") + tstr("cd") + b"\x08")  # ="ab"&"cd"
sheet1 += rec(0x0207, ustr("abcd"))
sheet1 += formula(0, 2, marked(1, 1), b"\x1D\x01")  # =TRUE
sheet1 += formula(0, 3, marked(2, 0x07), tint(1) + tint(0) + b"\x06")  # =1/0
sheet1 += formula(0, 4, marked(3), tstr(""))  # =""
sheet1 += formula(0, 5, marked(0), tstr("R") + b"\x08") + string_record
for col in range(4):
    sheet1 += rec(0x00FD, cell(1, col) + struct.pack("<I", col))
sheet1 += rec(0x0203, cell(2, 0) + struct.pack("<d", 2.5))
sheet1 += rec(0x027E, cell(2, 1) + struct.pack("<I", rk_int(3)))
sheet1 += rec(0x027E, cell(2, 2) + struct.pack("<I", rk_int(1234) | 0x01))  # 12.34
sheet1 += rec(0x027E, cell(2, 3) + struct.pack("<I", 0x40040000))  # 2.5 by its high bits
sheet1 += rec(0x0205, cell(3, 0) + b"\x01\x00")
sheet1 += rec(0x0205, cell(3, 1) + b"\x2A\x01")  # #N/A
sheet1 += rec(0x00BD, struct.pack("<HH", 4, 0) + b"".join(struct.pack("<HI", 15, rk_int(v)) for v in (1, 2, 3)) + struct.pack("<H", 2))
sheet1 += rec(0x00BE, struct.pack("<HH", 5, 0) + struct.pack("<HHHH", 15, 15, 15, 15) + struct.pack("<H", 3))
sheet1 += rec(0x0201, cell(5, 5))
sheet1 += rec(0x0204, cell(6, 0) + ustr("label 文字"))
sheet1 += rec(0x00D6, cell(6, 1) + ustr("rich label") + struct.pack("<H", 1) + struct.pack("<HH", 0, 1))
# An embedded chart: its records belong to the chart, not to the sheet.
sheet1 += bof(0x0020) + rec(0x0203, cell(8, 0) + struct.pack("<d", 99.0)) + EOF_
sheet1 += rec(0x0203, cell(9, 0) + struct.pack("<d", -0.0))
sheet1 += rec(0x0203, cell(10, 5) + struct.pack("<d", 1e-05))
sheet1 += rec(0x023E, struct.pack("<HHHHHHHI", 0x06B6, 0, 0, 64, 0, 0, 0, 0)) + EOF_

sheet2 = bof(0x0010) + rec(0x00FD, cell(0, 0) + struct.pack("<I", 0)) + rec(0x0203, cell(1, 1) + struct.pack("<d", 7.0)) + EOF_

path = save("formulas.xls", workbook(["Formulas", "Zweite"], [sheet1, sheet2], sst_records))
book = xlrd.open_workbook(path)
s = book.sheet_by_index(0)
assert book.sheet_names() == ["Formulas", "Zweite"]
assert [s.cell_value(0, c) for c in range(6)] == [3.0, "abcd", 1, 7, "", long_result]
assert [s.cell_value(1, c) for c in range(4)] == strings
assert s.cell_value(6, 0) == "label 文字" and s.cell_value(6, 1) == "rich label"
assert [s.cell_value(4, c) for c in range(3)] == [1.0, 2.0, 3.0]
assert (s.nrows, s.ncols) == (11, 6)

# ---- biff5.xls -------------------------------------------------------------------

b5_sheet = bof(0x0010, 0x0500) + rec(0x0204, cell(0, 0) + struct.pack("<H", 3) + b"old") + EOF_
b5 = bytearray(bof(0x0005, 0x0500) + rec(0x0042, struct.pack("<H", 1252)) + rec(0x0085, struct.pack("<IBB", 0, 0, 0) + bytes([6]) + b"Sheet1") + EOF_)
struct.pack_into("<I", b5, len(bof(0x0005, 0x0500)) + 6 + 4, len(b5))
path = save("biff5.xls", bytes(b5) + b5_sheet)
book = xlrd.open_workbook(path)
assert book.biff_version in (50, 70) and book.sheet_by_index(0).cell_value(0, 0) == "old"

# ---- encrypted.xls ---------------------------------------------------------------

filepass = rec(0x002F, struct.pack("<HHH", 1, 1, 1) + bytes(range(48)))
path = save("encrypted.xls", workbook(["Secret"], [bof(0x0010) + EOF_], extra=filepass))
try:
    xlrd.open_workbook(path)
    raise AssertionError("xlrd read the encrypted workbook")
except xlrd.XLRDError as error:
    assert "encrypted" in str(error).lower()
print("fixtures written to", folder)
