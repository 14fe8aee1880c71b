#!/usr/bin/python3
"""Writes the import workbooks whose refused rows must go back to the failed-rows workbook as their
users wrote them, kept beside this script:

error-companies, error-invoices: rows refused for a formula whose result is an error (=1/0,
=NA(), =VLOOKUP(…) of a value not found, =DATEVALUE("x")), each reading nothing but constants or
its own row, and rows whose other cells are numbers in their own formats (100 in General,
1234.5 shown "¥1,234.50"), among rows that are taken. XlsxWriter writes them, with 0 as every
formula's stored result; LibreOffice Calc (soffice --headless, with a profile of its own that
computes workbooks when it loads them) and Gnumeric's ssconvert compute them and save them as
.xls: libreoffice-errors-*.xls, gnumeric-errors-*.xls.

chartsheet-companies, chartsheet-invoices: openpyxl workbooks whose first sheet, the active one,
is a chart sheet drawing the rows of the worksheet after it: openpyxl-chartsheet-*.xlsx. The same
as .xls with a chart sheet first (a BIFF8 chart substream): gnumeric-chartsheet-*.xls. LibreOffice
keeps no chart sheets (it turns them into worksheets holding the chart), so the chart comes through
LibreOffice's .xls into a Gnumeric workbook whose first sheet is then marked an object sheet, which
ssconvert writes as an Excel chart sheet.

Run it with Debian's python (python3-xlsxwriter, python3-openpyxl, libreoffice-calc-nogui and
gnumeric installed) only to change the workbooks; the tests read the files as committed.
"""
import gzip
import os
import re
import subprocess
import sys
import tempfile

import openpyxl
from openpyxl.chart import BarChart, Reference

from workbook_writers import libreoffice_convert, libreoffice_profile, write_xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))

CODE = '3100191130'  # a special VAT invoice (type 1): its amount is required
DAY = '2024-03-15'
CURRENCY = '¥#,##0.00'
COMPANY_HEADINGS = ['公司名称*', '纳税人识别号*', '公司地址', '电话', '开户行', '开户行账号', '备注']
INVOICE_HEADINGS = ['发票代码', '发票号码', '开票日期', '金额', '校验码后六位']


def T(text):
    return ('text', text)


def invoice_rows():
    # Sheet rows 4 on (1-based): the errors' formulas read their own row only.
    return [
        [T('发票导入')],
        [T('说明：')],
        [T(t) for t in INVOICE_HEADINGS],
        [T(CODE), T('10000001'), T(DAY), ('number', 100), ('formula', '=1/0')],
        [T(CODE), T('10000002'), T(DAY), ('number', 1234.5, CURRENCY), ('formula', '=NA()')],
        [T(CODE), T('10000003'), T(DAY), ('number', 1200), ('formula', '=VLOOKUP("x",A6:B6,2,FALSE)')],
        [T(CODE), T('10000004'), T(DAY), ('number', 1300), ('formula', '=DATEVALUE("x")')],
        [T(CODE), T('123'), T(DAY), ('number', 1234.5, CURRENCY)],
        [T(CODE), T('10000006'), T(DAY), ('number', 600)],
    ]


def company_rows():
    def company(name, duty, remarks):
        return [T(name), T(duty), T('地址'), T(''), T('工商银行'), T('6225880012345678'), remarks]
    return [
        [T('公司信息导入')],
        [T('说明：')],
        [T(t) for t in COMPANY_HEADINGS],
        company('甲公司', '91110000100000020X', ('formula', '=1/0')),
        company('乙公司', '91110000100000021X', ('formula', '=NA()')),
        company('丙公司', '91110000100000022X', ('formula', '=VLOOKUP("x",A6:B6,2,FALSE)')),
        company('丁公司', '91110000100000023X', ('formula', '=DATEVALUE("x")')),
        company('戊公司', '91110000100000024X', T('备注')),
    ]


def write_chartsheet(headings, rows, path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = '导入'
    sheet.append(['说明'])
    sheet.append(headings)
    for row in rows:
        sheet.append(row)
    chart = BarChart()
    chart.add_data(Reference(sheet, min_col=4, min_row=2, max_row=2 + len(rows)), titles_from_data=True)
    charts = book.create_chartsheet('图表', 0)
    charts.add_chart(chart)
    book.active = 0
    book.save(path)


def write_gnumeric_chartsheet(profile, xlsx, path, work):
    libreoffice_convert(profile, [xlsx], 'xls', work)
    xls = os.path.join(work, os.path.splitext(os.path.basename(xlsx))[0] + '.xls')
    gnumeric = os.path.join(work, 'chartsheet.gnumeric')
    subprocess.run(['ssconvert', xls, gnumeric], check=True, stderr=subprocess.DEVNULL)
    with gzip.open(gnumeric, 'rt', encoding='utf-8') as f:
        text = f.read()
    text, marked = re.subn(r'<gnm:SheetName ([^>]*)>图表</gnm:SheetName>',
                           r'<gnm:SheetName gnm:SheetType="object" \1>图表</gnm:SheetName>', text, count=1)
    assert marked == 1
    with open(gnumeric, 'w', encoding='utf-8') as f:
        f.write(text)
    subprocess.run(['ssconvert', '-T', 'Gnumeric_Excel:excel_biff8', gnumeric, path], check=True,
                   stderr=subprocess.DEVNULL)


def main():
    with tempfile.TemporaryDirectory() as work:
        profile = libreoffice_profile(work)
        for name, rows in (('invoices', invoice_rows()), ('companies', company_rows())):
            source = os.path.join(work, f'errors-{name}.xlsx')
            write_xlsxwriter(rows, source)
            libreoffice_convert(profile, [source], 'xls', os.path.join(work, 'converted'))
            os.replace(os.path.join(work, 'converted', f'errors-{name}.xls'), os.path.join(HERE, f'libreoffice-errors-{name}.xls'))
            subprocess.run(['ssconvert', '--recalc', '-T', 'Gnumeric_Excel:excel_biff8', source,
                            os.path.join(HERE, f'gnumeric-errors-{name}.xls')], check=True, stderr=subprocess.DEVNULL)
    write_chartsheet(INVOICE_HEADINGS, [[CODE, '10000001', DAY, 1200, ''], [CODE, '10000002', DAY, 1300, '']],
                     os.path.join(HERE, 'openpyxl-chartsheet-invoices.xlsx'))
    write_chartsheet(COMPANY_HEADINGS, [['甲公司', '91110000100000030X', '地址', '', '工商银行', '6225880012345678', '']],
                     os.path.join(HERE, 'openpyxl-chartsheet-companies.xlsx'))
    with tempfile.TemporaryDirectory() as work:
        profile = libreoffice_profile(work)
        for name in ('invoices', 'companies'):
            write_gnumeric_chartsheet(profile, os.path.join(HERE, f'openpyxl-chartsheet-{name}.xlsx'),
                                      os.path.join(HERE, f'gnumeric-chartsheet-{name}.xls'), work)
    return 0


if __name__ == '__main__':
    sys.exit(main())
