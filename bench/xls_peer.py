"""The peer of the .xls load benchmark: python3-xlrd opens a workbook and
takes every row of its first sheet, as the program's reader does.

    python3 bench/xls_peer.py FILE
"""
import sys

import xlrd

sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
rows = [sheet.row_values(r) for r in range(sheet.nrows)]
assert len(rows) == 50000 and len(rows[0]) == 8
