#!/usr/bin/python3
"""Writes the import workbooks whose cells an import must not take as they stand, kept beside
this script, each made by three programs: python's openpyxl (.xlsx), python's xlwt (.xls) and
Gnumeric (a Gnumeric document turned by ssconvert into .xls and .xlsx).

Every workbook but Gnumeric's .xlsx opens with a hidden sheet of stale rows, the sheet to read
second (Gnumeric's .xlsx writer leaves a sheet's hidden state out, so its .xlsx has the one sheet). Its first
row is a title of the user's own above the template's note and column titles. Its rows hold
numbers in formats with characters between the digits, percentages and thousands separators, a
name merged over two rows, error values, Booleans, a number past exact digits and, from openpyxl
and xlwt, formulas without results (neither computes them; Gnumeric does, so its workbooks leave
those rows out).

Run it with Debian's python (python3-openpyxl, python3-xlwt and gnumeric installed) only to change
the workbooks; the tests read the files as committed.
"""
import os
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))


# A cell: (kind, value, number format). Kinds: text, number, boolean, error, formula (one a
# writer without a calculation engine leaves without its result), merged (covered by the cell
# above, which is merged over it).
def text(value):
    return ('text', value, None)


def number(value, fmt=None):
    return ('number', value, fmt)


def boolean(value):
    return ('boolean', value, None)


def error():
    """#DIV/0!: Gnumeric computes it from =1/0, the others store the error itself."""
    return ('error', '#DIV/0!', None)


def formula(expression, fmt=None):
    return ('formula', expression, fmt)


MERGED = ('merged', None, None)
PHONE = '0000-00000000'
MOBILE = '000-0000-0000'


def company_rows(with_formulas):
    rows = [
        [text('公司信息导入')],
        [text('说明：')],
        [text(t) for t in ('公司名称*', '纳税人识别号*', '公司地址', '电话', '开户行', '开户行账号', '备注')],
        # A telephone whose format shows a leading zero pair and a dash, a rate in percent.
        [text('甲公司'), text('91110000100000000X'), text('地址一'), number(1062345678, PHONE), text('工商银行'),
         text('6225880012345678'), number(0.5, '0%')],
        # An amount with thousands separators and two decimals in the remarks.
        [text('乙公司'), text('91110000100000001X'), text('地址二'), text('010-12345678'), text('建设银行'),
         text('6225880012345679'), number(1234567.5, '#,##0.00')],
        # One name merged over two rows, each row a company of its own.
        [text('丙公司'), text('91110000100000002X'), text('地址三'), text(''), text('农业银行'), text(''), text('')],
        [MERGED, text('91110000100000003X'), text('地址四'), text(''), text('农业银行'), text(''), text('')],
        # An error where the taxpayer number stands.
        [text('戊公司'), error(), text('地址五')],
        # A Boolean for the opening bank.
        [text('己公司'), text('91110000100000005X'), text('地址六'), text(''), boolean(True)],
        # An account past what a double holds exactly.
        [text('庚公司'), text('91110000100000006X'), text('地址七'), text(''), text('中国银行'), number(6222021234567890123)],
        # A telephone in a format that shows an exponent.
        [text('辛公司'), text('91110000100000007X'), text('地址八'), number(1062345678, '0.00E+00')],
    ]
    if with_formulas:
        # A name built by a formula.
        rows.append([formula('"丁"&"公司"'), text('91110000100000004X'), text('地址九')])
    return rows


def staff_rows(with_formulas):
    rows = [
        [text('员工信息导入')],
        [text('说明:')],
        [text(t) for t in ('公司名称', '部门名称', '用户名', '手机号', 'email')],
        # A mobile typed as a number; the company merged over the next row too.
        [text('演示代理记账有限公司'), text('财务部'), text('张三'), number(13800138000), text('zhang@example.com')],
        [MERGED, text('销售部'), text('李四'), text('13900139000'), text('li@example.com')],
        # An error and a Boolean for an e-mail.
        [text('演示代理记账有限公司'), text('行政部'), text('赵六'), text('13700137001'), error()],
        [text('演示代理记账有限公司'), text('行政部'), text('钱七'), text('13700137002'), boolean(False)],
        # A mobile whose format shows dashes between its digits.
        [text('演示代理记账有限公司'), text('行政部'), text('孙八'), number(13700137003, MOBILE), text('sun@example.com')],
    ]
    if with_formulas:
        # A department and an e-mail built by formulas.
        rows.append([text('演示代理记账有限公司'), formula('"人事"&"部"'), text('王五'), text('13700137000'),
                     formula('"wang"&"@example.com"')])
    return rows


def invoice_rows(with_formulas):
    rows = [
        [text('发票导入')],
        [text('说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。')],
        [text(t) for t in ('发票代码', '发票号码', '开票日期', '金额', '校验码后六位')],
        [text('3100191130'), text('10000001'), text('2024-03-15'), number(100), text('')],
        # An amount with thousands separators and two decimals.
        [text('3100191130'), text('10000002'), text('2024-03-15'), number(1234.5, '#,##0.00'), text('')],
        # An error for the amount.
        [text('3100191130'), text('10000003'), text('2024-03-15'), error(), text('')],
        # A Boolean for the check code.
        [text('3100191130'), text('10000004'), text('2024-03-15'), number(20), boolean(True)],
        # A code past what a double holds exactly.
        [number(31001911301234567), text('10000005'), text('2024-03-15'), number(10), text('')],
    ]
    if with_formulas:
        # An amount by formula, and a row made of formulas only.
        rows.append([text('3100191130'), text('10000006'), text('2024-03-15'), formula('100*1.1'), text('')])
        rows.append([formula('"3100"&"191130"'), formula('"1000"&"0007"'), formula('"2024-03-"&"15"'), formula('10*2'),
                     formula('""&""')])
    return rows


STALE = [[text('旧数据')], [text('不应读取')], [text('公司名称*'), text('纳税人识别号*')], [text('旧公司'), text('旧税号')]]


def cell_letter(c):
    return chr(ord('A') + c)


def merges_of(rows):
    """(first row, last row, column) of each merge, from a cell and the MERGED cells under it."""
    merges = []
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            if cell is MERGED:
                if merges and merges[-1][1] == r - 1 and merges[-1][2] == c:
                    merges[-1] = (merges[-1][0], r, c)
                else:
                    merges.append((r - 1, r, c))
    return merges


def write_openpyxl(rows, path):
    book = openpyxl.Workbook()
    stale = book.active
    stale.title = '旧数据'
    for row in STALE:
        stale.append([value for _, value, _ in row])
    stale.sheet_state = 'hidden'
    sheet = book.create_sheet('导入')
    for r, row in enumerate(rows, start=1):
        for c, (kind, value, fmt) in enumerate(row, start=1):
            if kind == 'merged':
                continue
            cell = sheet.cell(row=r, column=c)
            cell.value = '=' + value if kind == 'formula' else value
            if fmt:
                cell.number_format = fmt
    for first, last, c in merges_of(rows):
        sheet.merge_cells(f'{cell_letter(c)}{first + 1}:{cell_letter(c)}{last + 1}')
    book.save(path)


def write_xlwt(rows, path):
    book = xlwt.Workbook(encoding='utf-8')
    stale = book.add_sheet('旧数据')
    for r, row in enumerate(STALE):
        for c, (_, value, _) in enumerate(row):
            stale.write(r, c, value)
    stale.visibility = 1
    sheet = book.add_sheet('导入')
    book.active_sheet = 1
    sheet.set_selected(True)
    stale.set_selected(False)
    merged = {(first, c): last for first, last, c in merges_of(rows)}
    for r, row in enumerate(rows):
        for c, (kind, value, fmt) in enumerate(row):
            style = xlwt.easyxf(num_format_str=fmt) if fmt else xlwt.Style.default_style
            if kind == 'merged':
                continue
            if (r, c) in merged:
                sheet.write_merge(r, merged[(r, c)], c, c, value, style)
            elif kind == 'error':
                sheet.row(r).set_cell_error(c, value, style)
            elif kind == 'formula':
                sheet.write(r, c, xlwt.Formula(value), style)
            else:
                sheet.write(r, c, value, style)
    book.save(path)


def gnumeric_sheet(name, rows, hidden):
    cells, styles = [], []
    for r, row in enumerate(rows):
        for c, (kind, value, fmt) in enumerate(row):
            if kind == 'merged':
                continue
            if kind == 'error':
                cells.append(f'<gnm:Cell Row="{r}" Col="{c}">=1/0</gnm:Cell>')
            elif kind == 'formula':
                cells.append(f'<gnm:Cell Row="{r}" Col="{c}">{escape("=" + value)}</gnm:Cell>')
            else:
                value_type = {'text': 60, 'number': 40, 'boolean': 20}[kind]
                shown = ('TRUE' if value else 'FALSE') if kind == 'boolean' else str(value)
                cells.append(f'<gnm:Cell Row="{r}" Col="{c}" ValueType="{value_type}">{escape(shown)}</gnm:Cell>')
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
    merges = ''.join(f'<gnm:Merge>{cell_letter(c)}{first + 1}:{cell_letter(c)}{last + 1}</gnm:Merge>'
                     for first, last, c in merges_of(rows))
    visibility = ' Visibility="GNM_SHEET_VISIBILITY_HIDDEN"' if hidden else ''
    return (f'<gnm:Sheet{visibility}><gnm:Name>{escape(name)}</gnm:Name>'
            f'<gnm:MaxCol>{max_col}</gnm:MaxCol><gnm:MaxRow>{len(rows) - 1}</gnm:MaxRow>\n'
            '<gnm:Styles>' + ''.join(regions) + '</gnm:Styles>\n'
            '<gnm:Cells>\n' + '\n'.join(cells) + '\n</gnm:Cells>\n'
            + (f'<gnm:MergedRegions>{merges}</gnm:MergedRegions>' if merges else '') +
            '</gnm:Sheet>')


def write_gnumeric(rows, work, base):
    for ext, exporter, sheets in (
            ('xls', 'Gnumeric_Excel:excel_biff8', [('旧数据', STALE, True), ('导入', rows, False)]),
            ('xlsx', 'Gnumeric_Excel:xlsx', [('导入', rows, False)])):
        source = os.path.join(work, f'{os.path.basename(base)}-{ext}.gnumeric')
        with open(source, 'w', encoding='utf-8') as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">\n<gnm:SheetNameIndex>'
                    + ''.join(f'<gnm:SheetName>{name}</gnm:SheetName>' for name, _, _ in sheets) +
                    '</gnm:SheetNameIndex>\n<gnm:Sheets>'
                    + ''.join(gnumeric_sheet(name, cells, hidden) for name, cells, hidden in sheets) +
                    '</gnm:Sheets></gnm:Workbook>\n')
        subprocess.run(['ssconvert', '--recalc', '-T', exporter, source, f'{base}.{ext}'], check=True)


def main():
    pages = {'companies': company_rows, 'staff': staff_rows, 'invoices': invoice_rows}
    with tempfile.TemporaryDirectory() as work:
        for page, rows in pages.items():
            write_openpyxl(rows(True), os.path.join(HERE, f'openpyxl-{page}-cases.xlsx'))
            write_xlwt(rows(True), os.path.join(HERE, f'xlwt-{page}-cases.xls'))
            write_gnumeric(rows(False), work, os.path.join(HERE, f'gnumeric-{page}-cases'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
