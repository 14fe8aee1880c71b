#!/usr/bin/env python3
"""Writes the workbooks another spreadsheet program made, kept beside this script.

Each list is written as a Gnumeric document by hand and turned by Gnumeric's ssconvert into
.xls (BIFF8) and .xlsx, so both files hold the same cells as that program stores them:
formulas with their cached values, long and empty texts, numbers typed as numbers (big ones
too), dates and date-times, Booleans, zero-pattern formats, a blank row, blanks around values.
The invoices and the companies are written once more in the 1904 date system (Excel for Mac's
option: serial 0 is 1904-01-01), with the same dates, as gnumeric-invoices-1904 and
gnumeric-companies-1904.
Run it again (ssconvert must be installed) only to change the workbooks; the tests read the
files as committed.
"""
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))

# Gnumeric's value types, and a date: a number whose serial counts from the workbook's epoch.
BOOLEAN, NUMBER, TEXT, DATE_SERIAL = 20, 40, 60, 'date'

DATE = 'yyyy-mm-dd'
DATE_TIME = 'yyyy-mm-dd hh:mm:ss'
SERIAL_2024_03_15 = 45366                      # 2024-03-15
SERIAL_2024_03_15_0930 = 45366 + 9.5 / 24      # 2024-03-15 09:30:00
DAYS_1900_TO_1904 = 1462                       # a date's 1900 serial less its 1904 serial


def text(value):
    return (TEXT, value, None)


def number(value, fmt=None):
    return (NUMBER, repr(value) if isinstance(value, float) else str(value), fmt)


def boolean(value):
    return (BOOLEAN, 'TRUE' if value else 'FALSE', None)


def formula(expression, fmt=None):
    return (None, expression, fmt)


def date(serial, fmt=DATE):
    """A date by its serial in the 1900 system."""
    return (DATE_SERIAL, serial, fmt)


# A text past what one BIFF record holds (8,224 bytes), alone and with others after it.
LONG_LATIN = ''.join(chr(ord('A') + i % 26) for i in range(8300))
LONG_CHINESE = '很长的公司地址' + ''.join('路号楼层室'[i % 5] for i in range(8293))


def company_rows():
    return [
        [text('说明：')],
        [text(t) for t in ('公司名称*', '纳税人识别号*', '公司地址', '电话', '开户行', '开户行账号', '备注')],
        # A name built by a formula, a long address with texts after it, a 16-digit account typed
        # as a number, a date in the remarks.
        [formula('="测试"&"公司一"'), text('91110000100000000X'), text(LONG_CHINESE), text('010-12345678'),
         text('工商银行'), number(6225880012345678), date(SERIAL_2024_03_15)],
        # Blanks around values, an empty text, a Boolean, an account whose format shows its
        # leading zeros, a date-time in the remarks.
        [text(' 测试公司二 '), text(' 91110000100000001X '), text(''), text('010-87654321 '),
         boolean(True), number(12345678, '0000000000'), date(SERIAL_2024_03_15_0930, DATE_TIME)],
        [],
        # An account past what a double holds exactly: refused, never made-up digits.
        [text('测试公司三'), text('91110000100000002X'), text('地址三'), text(''), text('建设银行'),
         number(62258800123456789), boolean(False)],
        # A taxpayer number typed as a number (15 digits) and an account built by a formula.
        [text('测试公司四'), number(911100001000003), text('地址四'), formula('=1000+234'), text('农业银行'),
         formula('="0012"&"3456"'), text('备注四')],
    ]


def staff_rows():
    return [
        [text('说明:')],
        [text(t) for t in ('公司名称', '部门名称', '用户名', '手机号', 'email')],
        # A mobile typed as a number, a department built by a formula.
        [text('测试公司一'), formula('="财务"&"部"'), text('张三'), number(13800138000), text('zhang@example.com')],
        # Blanks around values, a mobile computed by a formula.
        [text(' 测试公司一 '), text(' 销售部 '), text(' 李四 '), formula('=13900139000+1'), text(' li@example.com ')],
        [],
        # An empty text where a department is needed.
        [text('测试公司一'), text(''), text('王五'), text('13700137000'), text('')],
        # A Boolean for a name, a long text for an e-mail and a text after it.
        [text('测试公司一'), text('行政部'), boolean(True), text('13600136000'), text(LONG_LATIN)],
        # A mobile past what a double holds exactly, a date for a department.
        [text('测试公司一'), date(SERIAL_2024_03_15), text('赵六'), number(98765432109876543), text('末行')],
    ]


def invoice_rows():
    return [
        [text('说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。')],
        [text(t) for t in ('发票代码', '发票号码', '开票日期', '金额', '校验码后六位')],
        # A code with a blank after it, a number typed as a number, a date typed as a date, an
        # amount by formula, an empty text for the check code.
        [text('3100191130 '), number(12345678), date(SERIAL_2024_03_15), formula('=100*1.1'), text('')],
        # A code whose format shows its leading zero, a number built by a formula, a check code
        # whose format shows its leading zero.
        [number(11001900111, '000000000000'), formula('="0012"&"3456"'), text(' 2024-03-16 '), number(58.3),
         number(12345, '000000')],
        [],
        # A date-time in the date column.
        [text('3100191130'), text('87654321'), date(SERIAL_2024_03_15_0930, DATE_TIME), number(1234.5), text('')],
        # A code past what a double holds exactly.
        [number(31001911301234567), text('11111111'), text('2024-03-17'), number(10), text('')],
        # A long text for the number, a Boolean for the check code, a text after the long one.
        [text('3100191130'), text(LONG_LATIN), text('2024-03-18'), number(20), boolean(True)],
        [text('3100191130'), text('22222222'), formula('=DATE(2024,3,19)', DATE), number(0.1 + 0.2), text('末行')],
    ]


def gnumeric(rows, date1904=False):
    cells, styles = [], []
    for r, row in enumerate(rows):
        for c, (kind, value, fmt) in enumerate(row):
            if kind == DATE_SERIAL:
                kind, value, fmt = number(value - DAYS_1900_TO_1904 if date1904 else value, fmt)
            if kind is None:
                cells.append(f'<gnm:Cell Row="{r}" Col="{c}">{escape(value)}</gnm:Cell>')
            else:
                cells.append(f'<gnm:Cell Row="{r}" Col="{c}" ValueType="{kind}">{escape(value)}</gnm:Cell>')
            if fmt:
                styles.append((r, c, fmt))
    max_col = max(len(row) for row in rows) - 1

    def region(r0, c0, r1, c1, fmt):
        return (f'<gnm:StyleRegion startCol="{c0}" startRow="{r0}" endCol="{c1}" endRow="{r1}">'
                f'<gnm:Style HAlign="GNM_HALIGN_GENERAL" VAlign="GNM_VALIGN_BOTTOM" WrapText="0" Fore="0:0:0" '
                f'Back="FFFF:FFFF:FFFF" PatternColor="0:0:0" Format="{escape(fmt, {chr(34): "&quot;"})}">'
                f'<gnm:Font Unit="10" Bold="0" Italic="0" Underline="0" StrikeThrough="0">Sans</gnm:Font>'
                f'</gnm:Style></gnm:StyleRegion>')

    regions = [region(0, 0, 65535, 255, 'General')] + [region(r, c, r, c, f) for r, c, f in styles]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">\n'
            + ('<gnm:DateConvention>1904</gnm:DateConvention>\n' if date1904 else '') +
            '<gnm:SheetNameIndex><gnm:SheetName gnm:Cols="256" gnm:Rows="65536">Sheet1</gnm:SheetName>'
            '</gnm:SheetNameIndex>\n'
            '<gnm:Sheets><gnm:Sheet><gnm:Name>Sheet1</gnm:Name>'
            f'<gnm:MaxCol>{max_col}</gnm:MaxCol><gnm:MaxRow>{len(rows) - 1}</gnm:MaxRow>\n'
            '<gnm:Styles>' + ''.join(regions) + '</gnm:Styles>\n'
            '<gnm:Cells>\n' + '\n'.join(cells) + '\n</gnm:Cells>\n'
            '</gnm:Sheet></gnm:Sheets></gnm:Workbook>\n')


def main():
    lists = {'companies': (company_rows(), False), 'staff': (staff_rows(), False), 'invoices': (invoice_rows(), False),
             'companies-1904': (company_rows(), True), 'invoices-1904': (invoice_rows(), True)}
    with tempfile.TemporaryDirectory() as work:
        for name, (rows, date1904) in lists.items():
            source = os.path.join(work, name + '.gnumeric')
            with open(source, 'w', encoding='utf-8') as f:
                f.write(gnumeric(rows, date1904))
            for ext, exporter in (('xls', 'Gnumeric_Excel:excel_biff8'), ('xlsx', 'Gnumeric_Excel:xlsx')):
                target = os.path.join(HERE, f'gnumeric-{name}.{ext}')
                subprocess.run(['ssconvert', '--recalc', '-T', exporter, source, target], check=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
