#!/usr/bin/python3
"""Writes the import workbooks whose formulas a spreadsheet program must compute, and whose amounts
are shown in currency and accounting formats, kept beside this script, each made by three programs:

- XlsxWriter (python3-xlsxwriter) writes them as it writes every formula: with 0 as its stored
  result, the workbook marked to be computed when opened (fullCalcOnLoad);
- LibreOffice Calc opens that workbook, computes it and saves it as .xlsx and .xls (soffice
  --headless --convert-to, with a profile of its own that computes workbooks when it loads them,
  as Excel and WPS do for such a workbook);
- Gnumeric's ssconvert computes it and saves it as .xls.

calc-invoices: the purchase page's rows: amounts by formula (110.5, 1200, 1300, 1400 and 600), an
amount in a currency format, a zero in an accounting format, a text amount that is no number and a
special VAT invoice without its amount.
calc-companies: the companies import's rows, whose every formula (a check of the account's
length in the remarks) gives the empty text, and an account number in a format of thousands
separators.

The companies as OpenDocument spreadsheets (.ods) by LibreOffice and Gnumeric.

And two damaged .xls files made from LibreOffice's and xlwt's (python3-xlwt):
- libreoffice-string-missing.xls: LibreOffice's calc-companies .xls with a company name by
  formula, the STRING record holding the formula's text result made unknown;
- xlwt-two-workbooks.xls: a compound file holding two Workbook streams, the first cut short.

Run it with Debian's python (python3-xlsxwriter, python3-xlwt, libreoffice-calc-nogui and
gnumeric installed) only to change the workbooks; the tests read the files as committed.
"""
import os
import struct
import subprocess
import sys
import tempfile

import xlwt

from workbook_writers import libreoffice_convert, libreoffice_profile, write_xlsxwriter

HERE = os.path.dirname(os.path.abspath(__file__))

CODE = '3100191130'  # a special VAT invoice (type 1): its amount is required
DAY = '2024-03-15'
CURRENCY = '¥#,##0.00'
ACCOUNTING = '_ ¥* #,##0.00_ ;_ ¥* -#,##0.00_ ;_ ¥* "-"??_ ;_ @_ '
GROUPED = '#,##0'


def invoice_rows():
    return [
        [('text', '发票导入')],
        [('text', '说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。')],
        [('text', t) for t in ('发票代码', '发票号码', '开票日期', '金额', '校验码后六位')],
        [('text', CODE), ('text', '10000001'), ('text', DAY), ('formula', '=100+10.5')],
        [('text', CODE), ('text', '10000002'), ('text', DAY), ('formula', '=1000+200')],
        [('text', CODE), ('text', '10000003'), ('text', DAY), ('formula', '=650*2')],
        [('text', CODE), ('text', '10000004'), ('text', DAY), ('formula', '=SUM(700,700)')],
        [('text', CODE), ('text', '10000005'), ('text', DAY), ('formula', '=1200/2')],
        [('text', CODE), ('text', '10000006'), ('text', DAY), ('number', 1234.5, CURRENCY)],
        [('text', CODE), ('text', '10000007'), ('text', DAY), ('number', 0, ACCOUNTING)],
        [('text', CODE), ('text', '10000008'), ('text', DAY), ('text', '12元')],
        [('text', CODE), ('text', '10000009'), ('text', DAY)],
    ]


def company_rows(name_formula=False):
    rows = [
        [('text', '公司信息导入')],
        [('text', '说明：')],
        [('text', t) for t in ('公司名称*', '纳税人识别号*', '公司地址', '电话', '开户行', '开户行账号', '备注')],
        [('text', '甲公司'), ('text', '91110000100000000X'), ('text', '地址一'), ('text', '010-12345678'),
         ('text', '工商银行'), ('text', '6225880012345678'), ('formula', '=IF(LEN(F4)>30,"账号过长","")')],
        [('text', '乙公司'), ('text', '91110000100000001X'), ('text', '地址二'), ('text', ''), ('text', '建设银行'),
         ('text', ''), ('formula', '=IF(LEN(F5)>30,"账号过长","")')],
        [('text', '丙公司'), ('text', '91110000100000002X'), ('text', '地址三'), ('text', ''), ('text', '农业银行'),
         ('number', 622588001234567, GROUPED), ('formula', '=IF(LEN(F6)>30,"账号过长","")')],
    ]
    if name_formula:
        rows.append([('formula', '="丁"&"公司"'), ('text', '91110000100000003X'), ('text', '地址四')])
    return rows


def libreoffice_convert_one(profile, source, ext, target):
    outdir = os.path.join(os.path.dirname(source), 'converted')
    libreoffice_convert(profile, [source], ext, outdir)
    os.replace(os.path.join(outdir, os.path.splitext(os.path.basename(source))[0] + '.' + ext), target)


def cut_string_record(source, target, text):
    """Copies the .xls, the STRING record holding text (a formula's result) given a type no reader
    knows, as if the record were missing."""
    data = bytearray(open(source, 'rb').read())
    utf16 = text.encode('utf-16-le')
    payload = struct.pack('<HB', len(text), 1) + utf16
    record = struct.pack('<HH', 0x0207, len(payload)) + payload
    at = data.find(record)
    assert at >= 0 and data.find(record, at + 1) < 0, 'the STRING record is not found once'
    data[at:at + 2] = struct.pack('<H', 0x7FFF)
    open(target, 'wb').write(bytes(data))


def compound_file(streams):
    """An OLE2 compound file (version 3, 512-byte sectors) holding the named streams in order,
    each padded to 4,096 bytes so that none lies in the mini stream; the root's children chain
    by their right siblings."""
    sector = 512
    body = b''
    starts = []
    for _, data in streams:
        data = data + b'\0' * (max(4096, -(-len(data) // sector) * sector) - len(data))
        starts.append(len(body) // sector)
        body += data
    stream_sectors = len(body) // sector
    fat_sectors = 1
    while fat_sectors * 128 < stream_sectors + 1 + fat_sectors:
        fat_sectors += 1
    assert fat_sectors <= 109
    fat = [0xFFFFFFFD] * fat_sectors
    for i, (_, data) in enumerate(streams):
        count = max(4096, -(-len(data) // sector) * sector) // sector
        first = fat_sectors + starts[i]
        fat += [first + k + 1 for k in range(count - 1)] + [0xFFFFFFFE]
    directory_sector = len(fat)
    fat.append(0xFFFFFFFE)
    fat += [0xFFFFFFFF] * (fat_sectors * 128 - len(fat))

    def entry(name, kind, child, right, start, size):
        encoded = name.encode('utf-16-le') + b'\0\0'
        return (encoded + b'\0' * (64 - len(encoded)) + struct.pack('<HBB', len(encoded), kind, 1)
                + struct.pack('<III', 0xFFFFFFFF, right, child) + b'\0' * 36 + struct.pack('<IQ', start, size))

    entries = [entry('Root Entry', 5, 1, 0xFFFFFFFF, 0xFFFFFFFE, 0)]
    for i, (name, data) in enumerate(streams):
        right = i + 2 if i + 1 < len(streams) else 0xFFFFFFFF
        size = max(4096, -(-len(data) // sector) * sector)
        entries.append(entry(name, 2, 0xFFFFFFFF, right, fat_sectors + starts[i], size))
    directory = b''.join(entries)
    directory += b'\0' * (sector - len(directory))
    header = (bytes.fromhex('d0cf11e0a1b11ae1') + b'\0' * 16 + struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6)
              + b'\0' * 6 + struct.pack('<IIIIIIIII', 0, fat_sectors, directory_sector, 0, 4096, 0xFFFFFFFE, 0,
                                         0xFFFFFFFE, 0)
              + b''.join(struct.pack('<I', k) for k in range(fat_sectors))
              + struct.pack('<I', 0xFFFFFFFF) * (109 - fat_sectors))
    assert len(header) == 512
    return header + b''.join(struct.pack('<I', v) for v in fat) + body + directory


def two_workbooks(target):
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('导入')
    for r, row in enumerate(company_rows()):
        for c, cell in enumerate(row):
            if cell[0] != 'formula':
                sheet.write(r, c, cell[1])
    stream = book.get_biff_data()
    with open(target, 'wb') as f:
        f.write(compound_file([('Workbook', stream[:len(stream) // 2]), ('Workbook', stream)]))


def main():
    with tempfile.TemporaryDirectory() as work:
        profile = libreoffice_profile(work)
        for name, rows in (('invoices', invoice_rows()), ('companies', company_rows())):
            ours = os.path.join(HERE, f'xlsxwriter-calc-{name}.xlsx')
            write_xlsxwriter(rows, ours)
            source = os.path.join(work, f'calc-{name}.xlsx')
            write_xlsxwriter(rows, source)
            libreoffice_convert_one(profile, source, 'xls', os.path.join(HERE, f'libreoffice-calc-{name}.xls'))
            libreoffice_convert_one(profile, source, 'xlsx', os.path.join(HERE, f'libreoffice-calc-{name}.xlsx'))
            subprocess.run(['ssconvert', '--recalc', '-T', 'Gnumeric_Excel:excel_biff8', ours,
                            os.path.join(HERE, f'gnumeric-calc-{name}.xls')], check=True, stderr=subprocess.DEVNULL)
        # OpenDocument spreadsheets, which users rename .xlsx.
        libreoffice_convert_one(profile, source, 'ods', os.path.join(HERE, 'libreoffice-companies.ods'))
        subprocess.run(['ssconvert', '-T', 'Gnumeric_OpenCalc:odf', ours, os.path.join(HERE, 'gnumeric-companies.ods')],
                       check=True, stderr=subprocess.DEVNULL)
        source = os.path.join(work, 'named.xlsx')
        write_xlsxwriter(company_rows(name_formula=True), source)
        computed = os.path.join(work, 'named.xls')
        libreoffice_convert_one(profile, source, 'xls', computed)
        cut_string_record(computed, os.path.join(HERE, 'libreoffice-string-missing.xls'), '丁公司')
        two_workbooks(os.path.join(HERE, 'xlwt-two-workbooks.xls'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
