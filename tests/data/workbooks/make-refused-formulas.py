#!/usr/bin/python3
"""Writes the import workbooks whose refused cells must go back to the failed-rows workbook as
their users wrote them, kept beside this script, each by two programs that leave formulas without
results: python's openpyxl (.xlsx) and python's xlwt (.xls); and one by XlsxWriter whose formulas
a spreadsheet program filled down, as Excel stores them: the first cell holds the formula, the
cells below share it (a shared formula), the workbook marked to be computed when opened.

refused-companies, refused-staff, refused-invoices: the first sheet holds the template's note and
headings, then rows with formulas built of constants (a name, a telephone, remarks, a department,
a check code), a formula reading its own row, a formula reading another sheet ("其他", the
second sheet), a Boolean, and a value merged across two fields (a telephone over 电话 and 开户行,
an amount over 金额 and 校验码后六位).

shared-companies: companies whose remarks check the account number by one shared formula.

formatted-companies, formatted-staff, formatted-invoices: numbers a format shows as other than
their digits (an account number in ¥ and in a "万" scaling format, mobiles likewise), an amount
computed by a formula in a format of thousands and cents, an amount typed with more decimals
than shown, each among rows that are taken.

Run it with Debian's python (python3-openpyxl, python3-xlwt, python3-xlsxwriter installed) only to
change the workbooks; the tests read the files as committed.
"""
import os
import re
import shutil
import tempfile
import zipfile

import openpyxl
import xlsxwriter
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

COMPANY_HEADINGS = ['公司名称*', '纳税人识别号*', '公司地址', '电话', '开户行', '开户行账号', '备注']
STAFF_HEADINGS = ['公司名称', '部门名称', '用户名', '手机号', 'email']
INVOICE_HEADINGS = ['发票代码', '发票号码', '开票日期', '金额', '校验码后六位']
AGENCY = '演示代理记账有限公司'


def F(expression):
    return ('formula', expression)


MERGED = ('merged', None)


def N(number, code):
    """A number shown through the format of that code."""
    return ('number', number, code)


def FN(expression, code):
    """A formula whose result is shown through the format of that code."""
    return ('formula', expression, code)


def company_rows():
    # Sheet rows from 3 (1-based) on.
    return [
        [F('"丁"&"公司"'), '91110000100000004X', '地址九'],
        ['戊公司', '91110000100000005X', '地址五', F('13800138000+1')],
        ['己公司', '91110000100000006X', '地址六', '', '', '', F('IF(1,"","x")')],
        ['庚公司', '91110000100000007X', '地址七', '', '工商银行', '6225880012345678', F('IF(LEN(F6)>30,"账号过长","")')],
        ['辛公司', '91110000100000008X', F('其他!A1')],
        ['壬公司', '91110000100000009X', '地址八', '010-12345678', MERGED],
        ['癸公司', '91110000100000010X', '地址十', '', True],
    ]


def staff_rows():
    return [
        [AGENCY, F('IF(1=1,"行政部","")'), '赵六', '13700137001', 'zhao@example.com'],
        [AGENCY, '财务部', '张三', '13800138000', 'zhang@example.com'],
    ]


def invoice_rows():
    return [
        ['044031900111', '10000001', '2024-03-15', '', F('IF(1,"","x")')],
        ['3100191130', '10000002', '2024-03-15', 1200, MERGED],
        ['044031900111', '10000003', '2024-03-15', '', F('其他!A1')],
    ]


def formatted_company_rows():
    return [
        ['子公司', '91110000100000011X', '地址十一', '', '工商银行', N(6222000011116666, '"¥"#,##0')],
        ['寅公司', '91110000100000013X', '地址十三', '010-12345678'],
        ['丑公司', '91110000100000012X', '地址十二', '', '建设银行', N(6222000011117777, '0.00,,"万"')],
    ]


def formatted_staff_rows():
    return [
        [AGENCY, '财务部', '钱七', N(13701000011, '0.00,,"万"'), 'qian@example.com'],
        [AGENCY, '财务部', '张三', '13800138000', 'zhang@example.com'],
        [AGENCY, '财务部', '孙八', N(13800138000, '"¥"#,##0'), 'sun@example.com'],
    ]


def formatted_invoice_rows():
    return [
        ['044031900111', '10000004', '2024-03-15', '', '123456'],
        ['3100191130', '10000005', '2024-03-15', FN('1395.06/1.13', '#,##0.00'), ''],
        ['3100191130', '10000006', '2024-03-15', N(1234.567, '0.00'), ''],
    ]


def write_openpyxl(headings, rows, path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = '导入'
    sheet.cell(row=1, column=1, value='说明')
    for c, heading in enumerate(headings):
        sheet.cell(row=2, column=c + 1, value=heading)
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            cell = sheet.cell(row=r + 3, column=c + 1)
            if value is MERGED:
                sheet.merge_cells(start_row=r + 3, start_column=c, end_row=r + 3, end_column=c + 1)
            elif isinstance(value, tuple) and len(value) == 3:
                cell.value = '=' + value[1] if value[0] == 'formula' else value[1]
                cell.number_format = value[2]
            elif isinstance(value, tuple):
                cell.value = '=' + value[1]
            elif value != '':
                cell.value = value
    other = book.create_sheet('其他')
    other['A1'] = '123456'
    book.save(path)


def write_xlwt(headings, rows, path):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('导入')
    book.add_sheet('其他').write(0, 0, '123456')
    sheet.write(0, 0, '说明')
    for c, heading in enumerate(headings):
        sheet.write(1, c, heading)
    for r, row in enumerate(rows):
        merged = {c for c, value in enumerate(row) if value is MERGED}
        for c, value in enumerate(row):
            if value is MERGED:
                continue
            if c + 1 in merged:
                sheet.write_merge(r + 2, r + 2, c, c + 1, value)
            elif isinstance(value, tuple) and len(value) == 3:
                style = xlwt.easyxf(num_format_str=value[2])
                sheet.write(r + 2, c, xlwt.Formula(value[1]) if value[0] == 'formula' else value[1], style)
            elif isinstance(value, tuple):
                sheet.write(r + 2, c, xlwt.Formula(value[1]))
            elif value != '':
                sheet.write(r + 2, c, value)
    book.save(path)


def write_shared(path):
    """Companies whose remarks share one formula filled down from G3, as Excel stores it."""
    work = tempfile.mkdtemp()
    try:
        plain = os.path.join(work, 'plain.xlsx')
        book = xlsxwriter.Workbook(plain)
        sheet = book.add_worksheet('导入')
        sheet.write_string(0, 0, '说明')
        for c, heading in enumerate(COMPANY_HEADINGS):
            sheet.write_string(1, c, heading)
        accounts = ['6225880012345678', '', '6225880012345679']
        for r, account in enumerate(accounts):
            sheet.write_string(r + 2, 0, '甲乙丙'[r] + '公司')
            sheet.write_string(r + 2, 1, '9111000010000000%dX' % r)
            if account:
                sheet.write_string(r + 2, 5, account)
            sheet.write_formula(r + 2, 6, 'IF(LEN(F%d)>30,"账号过长","")' % (r + 3))
        book.close()
        with zipfile.ZipFile(plain) as source, zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as target:
            for item in source.infolist():
                data = source.read(item.filename)
                if item.filename == 'xl/worksheets/sheet1.xml':
                    text = data.decode('utf-8')
                    text = text.replace('<f>IF(LEN(F3)&gt;30,"账号过长","")</f>',
                                        '<f t="shared" ref="G3:G5" si="0">IF(LEN(F3)&gt;30,"账号过长","")</f>')
                    text = re.sub(r'<f>IF\(LEN\(F[45]\)&gt;30,"账号过长",""\)</f>', '<f t="shared" si="0"/>', text)
                    assert text.count('t="shared"') == 3, text
                    data = text.encode('utf-8')
                target.writestr(item, data)
    finally:
        shutil.rmtree(work)


def main():
    for name, headings, rows in (('companies', COMPANY_HEADINGS, company_rows()),
                                 ('staff', STAFF_HEADINGS, staff_rows()),
                                 ('invoices', INVOICE_HEADINGS, invoice_rows())):
        write_openpyxl(headings, rows, os.path.join(HERE, f'openpyxl-refused-{name}.xlsx'))
        write_xlwt(headings, rows, os.path.join(HERE, f'xlwt-refused-{name}.xls'))
    for name, headings, rows in (('companies', COMPANY_HEADINGS, formatted_company_rows()),
                                 ('staff', STAFF_HEADINGS, formatted_staff_rows()),
                                 ('invoices', INVOICE_HEADINGS, formatted_invoice_rows())):
        write_openpyxl(headings, rows, os.path.join(HERE, f'openpyxl-formatted-{name}.xlsx'))
        write_xlwt(headings, rows, os.path.join(HERE, f'xlwt-formatted-{name}.xls'))
    write_shared(os.path.join(HERE, 'xlsxwriter-shared-companies.xlsx'))


if __name__ == '__main__':
    main()
