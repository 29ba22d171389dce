"""Prints what python3-xlrd reads from an .xls file as JSON. Per sheet: its
name, every cell that is not empty as [row, column, type, value], and the
value texts row by row ("" for an empty cell): numbers (also dates) as
Python's shortest round-trip text of the double, booleans 1 and 0, errors as
their code in decimal, texts as they are.

    python3 xlrd_dump.py FILE
"""
import json
import sys

import xlrd


def value_text(kind, value):
    if kind in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        return repr(float(value))
    if kind in (xlrd.XL_CELL_BOOLEAN, xlrd.XL_CELL_ERROR):
        return str(int(value))
    if kind == xlrd.XL_CELL_TEXT:
        return value
    return ""


book = xlrd.open_workbook(sys.argv[1])
sheets = []
for sheet in book.sheets():
    cells, texts = [], []
    for r in range(sheet.nrows):
        row = []
        for c in range(sheet.ncols):
            kind, value = sheet.cell_type(r, c), sheet.cell_value(r, c)
            if kind != xlrd.XL_CELL_EMPTY:
                cells.append([r, c, xlrd.sheet.ctype_text[kind], value])
            row.append(value_text(kind, value))
        texts.append(row)
    sheets.append({"name": sheet.name, "cells": cells, "texts": texts})
json.dump({"sheets": sheets}, sys.stdout)
