#!/usr/bin/python3
"""Writes the import workbooks whose numbers are shown through formats that scale them, round them
to cents or add a currency sign, kept beside this script, with what LibreOffice shows of each:

- xlwt (python3-xlwt) writes the .xls and XlsxWriter (python3-xlsxwriter) the .xlsx, every value
  typed, formulas without their results;
- LibreOffice Calc opens XlsxWriter's workbook, computes it and saves it as .xlsx and .xls (soffice
  --headless --convert-to, with a profile of its own that computes workbooks when it loads them);
- Gnumeric's ssconvert computes it and saves it as .xls, and as an Excel 95 (BIFF7) .xls, which
  LibreOffice opens (this LibreOffice only reads that format, it writes it no more);
- LibreOffice saves each sheet as it shows it (soffice --convert-to csv, UTF-8) beside the
  workbook, as <workbook>.shown.csv: the tests compare what the program reads with it.

formats-invoices: the purchase page's rows: an amount by formula with more decimals than cents
(=1395.06/1.13, shown 1,234.57), one typed with three decimals in a format of two (1234.567,
shown 1234.57), one typed in a format that scales it (12345678 in 0.00,,"万元"), one by formula
in a format of two decimals (=100/3).
formats-companies: the companies import's rows, whose addresses are numbers in formats that scale
them (0.00,,"万元", 0!.0,"万元", #,##0.0,"千", 0.0000,"万", 0\\.0,"万"), in an exponent format
the program does not show, and an account number in a currency format and in an accounting one.
formats-staff: the staff import's rows, mobiles in a currency format and in an accounting one.

Run it with Debian's python (python3-xlwt, python3-xlsxwriter, libreoffice-calc-nogui and gnumeric
installed) only to change the workbooks; the tests read the files as committed.
"""
import os
import shutil
import subprocess
import tempfile

import xlwt

from workbook_writers import libreoffice_convert, libreoffice_profile, write_xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))

CODE = '3100191130'  # a special VAT invoice (type 1): its amount is required
DAY = '2024-03-15'
TWO = '0.00'
GROUPED_TWO = '#,##0.00'
CURRENCY = '¥#,##0'
ACCOUNTING = '_ ¥* #,##0_ ;_ ¥* -#,##0_ ;_ ¥* "-"_ ;_ @_ '


def invoice_rows():
    return [
        [('text', '发票导入')],
        [('text', '说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。')],
        [('text', t) for t in ('发票代码', '发票号码', '开票日期', '金额', '校验码后六位')],
        [('text', CODE), ('text', '10000001'), ('text', DAY), ('formula', '=1395.06/1.13', GROUPED_TWO)],
        [('text', CODE), ('text', '10000002'), ('text', DAY), ('number', 1234.567, TWO)],
        [('text', CODE), ('text', '10000003'), ('text', DAY), ('number', 12345678, '0.00,,"万元"')],
        [('text', CODE), ('text', '10000004'), ('text', DAY), ('formula', '=100/3', TWO)],
        [('text', CODE), ('text', '10000005'), ('text', DAY), ('number', 1234.5, GROUPED_TWO)],
    ]


SCALED = ['0.00,,"万元"', '0!.0,"万元"', '#,##0.0,"千"', '0.0000,"万"', '0\\.0,"万"']


def company_rows():
    rows = [
        [('text', '公司信息导入')],
        [('text', '说明：')],
        [('text', t) for t in ('公司名称*', '纳税人识别号*', '公司地址', '电话', '开户行', '开户行账号', '备注')],
    ]
    names = '甲乙丙丁戊'
    for i, code in enumerate(SCALED):
        value = 5000000 if '!' in code or '\\' in code else 12345678
        rows.append([('text', names[i] + '公司'), ('text', f'9111000010000000{i}X'), ('number', value, code),
                     ('text', '010-12345678'), ('text', '工商银行'), ('text', '6225880012345678')])
    rows.append([('text', '己公司'), ('text', '91110000100000005X'), ('number', 1234, '0.00E+00')])
    rows.append([('text', '庚公司'), ('text', '91110000100000006X'), ('text', '地址七'), ('text', ''),
                 ('text', '建设银行'), ('number', 6225880012345678, CURRENCY)])
    rows.append([('text', '辛公司'), ('text', '91110000100000007X'), ('text', '地址八'), ('text', ''),
                 ('text', '农业银行'), ('number', 6225880012345678, ACCOUNTING)])
    return rows


def staff_rows():
    return [
        [('text', '员工信息导入')],
        [('text', '说明:')],
        [('text', t) for t in ('公司名称', '部门名称', '用户名', '手机号', 'email')],
        [('text', '演示代理记账有限公司'), ('text', '财务部'), ('text', '张三'), ('number', 13800138000, CURRENCY)],
        [('text', '演示代理记账有限公司'), ('text', '财务部'), ('text', '李四'), ('number', 13800138001, ACCOUNTING)],
        [('text', '演示代理记账有限公司'), ('text', '财务部'), ('text', '王五'), ('text', '13800138002')],
    ]


def write_xlwt(rows, path):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('导入')
    styles = {}
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            kind, value = cell[0], cell[1]
            style = xlwt.Style.default_style
            if len(cell) > 2:
                if cell[2] not in styles:
                    styles[cell[2]] = xlwt.XFStyle()
                    styles[cell[2]].num_format_str = cell[2]
                style = styles[cell[2]]
            if kind == 'formula':
                sheet.write(r, c, xlwt.Formula(value[1:]), style)
            elif kind == 'number' or value != '':
                sheet.write(r, c, value, style)
    book.save(path)


def main():
    with tempfile.TemporaryDirectory() as work:
        profile = libreoffice_profile(work)
        made = []
        sources = []
        for name, rows in (('invoices', invoice_rows()), ('companies', company_rows()), ('staff', staff_rows())):
            made += [os.path.join(HERE, f'xlwt-formats-{name}.xls'), os.path.join(HERE, f'xlsxwriter-formats-{name}.xlsx')]
            write_xlwt(rows, made[-2])
            write_xlsxwriter(rows, made[-1])
            sources.append(os.path.join(work, f'formats-{name}.xlsx'))
            write_xlsxwriter(rows, sources[-1])
            # Gnumeric computes the formulas and writes .xls in both BIFF versions.
            for exporter, target in (('Gnumeric_Excel:excel_biff8', f'gnumeric-formats-{name}.xls'),
                                     ('Gnumeric_Excel:excel_biff7', f'gnumeric-excel95-{name}.xls')):
                made.append(os.path.join(HERE, target))
                subprocess.run(['ssconvert', '--recalc', '-T', exporter, sources[-1], made[-1]], check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        converted = os.path.join(work, 'converted')
        for ext in ('xlsx', 'xls'):
            libreoffice_convert(profile, sources, ext, converted)
            for source in sources:
                name = os.path.splitext(os.path.basename(source))[0]
                made.append(os.path.join(HERE, f'libreoffice-{name}.{ext}'))
                os.replace(os.path.join(converted, f'{name}.{ext}'), made[-1])
        # What LibreOffice shows of each, the workbooks copied under names of their own.
        shown = os.path.join(work, 'shown')
        os.makedirs(shown)
        copies = []
        for workbook in made:
            copies.append(os.path.join(shown, os.path.basename(workbook).replace('.', '_') + os.path.splitext(workbook)[1]))
            shutil.copyfile(workbook, copies[-1])
        libreoffice_convert(profile, copies, 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true', converted)
        for workbook, copy in zip(made, copies):
            os.replace(os.path.join(converted, os.path.splitext(os.path.basename(copy))[0] + '.csv'), workbook + '.shown.csv')
    return 0


if __name__ == '__main__':
    raise SystemExit(main())
