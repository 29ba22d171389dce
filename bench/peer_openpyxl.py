#!/usr/bin/python3
"""openpyxl reading an .xlsx workbook in read-only mode: the peer of
`bench_widget_files --load FILE.xlsx`.

Usage: bench/peer_openpyxl.py FILE.xlsx

Reads every value of the active sheet, as the table's load does, and prints
the number of rows and of values read. Run it in turn with the load, each as a
whole process, for the time ratio and the peak memory.
"""

import sys

from openpyxl import load_workbook


def main():
    book = load_workbook(sys.argv[1], read_only=True, data_only=True)
    sheet = book.active
    rows = values = 0
    for row in sheet.iter_rows(values_only=True):
        rows += 1
        values += sum(1 for v in row if v is not None)
    book.close()
    print(rows, values)


if __name__ == "__main__":
    main()
