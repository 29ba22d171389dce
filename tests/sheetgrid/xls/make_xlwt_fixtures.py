"""Writes .xls fixtures with python3-xlwt into a folder, for the reader tests:

    python3 make_xlwt_fixtures.py FOLDER

values.xls   numbers (integers that xlwt keeps as RK values), texts, booleans,
             error cells, dates and times, a cell far from the others
sheets.xls   three sheets, the last one empty
strings.xls  texts long enough to continue the shared-string table in
             CONTINUE records, CJK texts split there, data from C3
"""
import datetime
import os
import struct
import sys

import xlwt

folder = sys.argv[1]


def record_ids(book):
    """The record identifiers of the workbook stream that xlwt builds."""
    data = book.get_biff_data()
    ids, pos = set(), 0
    while pos + 4 <= len(data):
        rid, size = struct.unpack_from("<HH", data, pos)
        ids.add(rid)
        pos += 4 + size
    return ids


# values.xls
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Values")
for col, value in enumerate([2.5, 3, -12, 1e-05, 1e16, 1.2345678901234567e17, 0.1]):
    sheet.write(0, col, value)
sheet.write(1, 0, "text")
sheet.write(1, 1, "数据")
sheet.write(1, 2, True)
sheet.write(1, 3, False)
sheet.row(1).set_cell_error(4, "#DIV/0!")
sheet.row(1).set_cell_error(5, 0x2A)  # #N/A, by its code
date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
time_style = xlwt.easyxf(num_format_str="YYYY-MM-DD HH:MM:SS")
sheet.write(2, 0, datetime.date(2024, 1, 15), date_style)
sheet.write(2, 1, datetime.datetime(2024, 1, 15, 13, 5, 0), time_style)
sheet.write(2, 2, datetime.time(13, 5, 0), xlwt.easyxf(num_format_str="HH:MM:SS"))
for col, value in enumerate([123456789, 1000000000, 12.34, -0.5, 0]):
    sheet.write(3, col, value)
sheet.write(6, 5, "far")
assert 0x027E in record_ids(book) or 0x00BD in record_ids(book), "xlwt wrote no RK values"
book.save(os.path.join(folder, "values.xls"))

# sheets.xls
book = xlwt.Workbook(encoding="utf-8")
book.add_sheet("First").write(0, 0, "one")
second = book.add_sheet("第二")
second.write(1, 1, 2)
second.write(1, 2, "zwei")
book.add_sheet("Third")
book.save(os.path.join(folder, "sheets.xls"))

# strings.xls
book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Strings")
sheet.write(2, 2, "L" + "abcdefghij" * 1000)
sheet.write(2, 3, "数据拟合曲线" * 1000)
for row in range(3, 40):
    sheet.write(row, 2, "x%d" % row + "latin" * (37 * row))
    sheet.write(row, 3, "表%d" % row + "格" * (53 * row))
assert 0x003C in record_ids(book), "the shared strings did not reach a CONTINUE record"
book.save(os.path.join(folder, "strings.xls"))
