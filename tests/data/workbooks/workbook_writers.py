"""Writers shared by the fixture scripts of this folder: a sheet of typed cells through XlsxWriter, and LibreOffice
run headless with a profile that computes every formula it loads."""
import os
import subprocess

import xlsxwriter


def write_xlsxwriter(rows, path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet('导入')
    formats = {}
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            kind, value = cell[0], cell[1]
            fmt = None
            if len(cell) > 2:
                fmt = formats.setdefault(cell[2], book.add_format({'num_format': cell[2]}))
            if kind == 'text':
                sheet.write_string(r, c, value, fmt)
            elif kind == 'number':
                sheet.write_number(r, c, value, fmt)
            else:
                sheet.write_formula(r, c, value, fmt)
    book.close()


def libreoffice_profile(work):
    """A LibreOffice profile that computes every workbook it loads."""
    user = os.path.join(work, 'lo-profile', 'user')
    os.makedirs(user, exist_ok=True)
    items = ''.join(
        f'<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="{name}" oor:op="fuse">'
        f'<value>0</value></prop></item>' for name in ('OOXMLRecalcMode', 'ODFRecalcMode'))
    with open(os.path.join(user, 'registrymodifications.xcu'), 'w', encoding='utf-8') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
                'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">'
                + items + '</oor:items>\n')
    return 'file://' + os.path.join(work, 'lo-profile')


def libreoffice_convert(profile, sources, to, outdir):
    """Converts every source in one run of LibreOffice into outdir (a file of the same name)."""
    subprocess.run(['soffice', f'-env:UserInstallation={profile}', '--headless', '--convert-to', to, '--outdir', outdir]
                   + sources, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
