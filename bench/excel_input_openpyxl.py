#!/usr/bin/python3
"""The reference of bench_excel_input: the purchase page's EXCEL录入 done with openpyxl on the same
workbook: every data row under the headings read (read-only mode, as the rows stream), checked as
the page checks it (required texts, the shapes of code, number and date, the invoice type by the
code and what that type requires) and each failed row written with its reason to a new .xlsx
(write-only mode).
usage: excel_input_openpyxl.py <workbook.xlsx> <failed-rows.xlsx>"""
import re
import sys

import openpyxl

CODE = re.compile(r'[0-9]{10}|[0-9]{12}')
NUMBER = re.compile(r'[0-9]{8}')
DATE = re.compile(r'[0-9]{4}-[0-9]{2}-[0-9]{2}')
CHECK = re.compile(r'[0-9]{6}')
DIGITS = re.compile(r'[0-9]*')
YEAR = 24


def text(value):
    if value is None:
        return ''
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return str(value)


def invoice_type(code):
    ten = len(code) == 10
    if (not ten and len(code) != 12) or not DIGITS.fullmatch(code):
        return -1
    year = int(code[4:6] if ten else code[5:7])
    if year == 0 or year > YEAR:
        return -1
    seventh = code[7]
    if ten:
        return {'1': 1, '5': 1, '6': 4, '3': 4, '7': 2, '2': 2}.get(seventh, -1)
    if code[0] == '0':
        return {'11': 10, '04': 4, '05': 4, '06': 11, '07': 11, '12': 14, '17': 15}.get(code[-2:], -1)
    return 3 if seventh == '2' else -1


def reason(code, number, date, amount, check):
    if not code or not number or not date:
        return '发票代码、发票号码、开票日期 为必填项'
    if not CODE.fullmatch(code):
        return '[发票代码] 格式不正确！'
    if not NUMBER.fullmatch(number):
        return '[发票号码] 格式不正确！'
    if not DATE.fullmatch(date):
        return '[开票日期] 格式不正确！'
    kind = invoice_type(code)
    if kind in (4, 10, 14) and not CHECK.fullmatch(check):
        return '[校验码] 应由6位数字组成！'
    if kind in (1, 2) and not amount:
        return '[金额] 增值税专用发票必须填写金额（不含税）'
    return ''


def main():
    source = openpyxl.load_workbook(sys.argv[1], read_only=True)
    sheet = source.worksheets[0]
    target = openpyxl.Workbook(write_only=True)
    failed = target.create_sheet('错误数据')
    failed.append(['说明'])
    failed.append(['发票代码', '发票号码', '开票日期', '金额', '校验码后六位', '错误原因'])
    for row in sheet.iter_rows(min_row=3, max_col=5, values_only=True):
        cells = [text(v) for v in row] + [''] * (5 - len(row))
        why = reason(*cells)
        if why:
            failed.append(cells + [why])
    target.save(sys.argv[2])
    return 0


if __name__ == '__main__':
    sys.exit(main())
