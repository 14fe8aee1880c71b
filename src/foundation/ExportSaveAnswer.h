#pragma once
// What the export save dialog hands the export commands once a name was accepted: the kind of
// export, the path as the user left it and the choices made beside it.

#include "foundation/ExportModInfo.h"

#include <QString>

struct ExportSaveAnswer
{
    // The file types of the dialog, numbered as its type box lists them.
    enum FileType { Excel = 1, Jpg = 2, Pdf = 3 };
    // PDF exports: one file per invoice or one file of all invoices.
    enum PdfMode { PdfUnset = -1, PdfFilePerInvoice = 1, PdfOneFile = 2 };

    int nFilterIndex = Excel;
    QString strPathName;     // folder and name as typed; no ending added
    QString m_strFileExt;    // ".xlsx", ".jpg" or ".pdf"
    int m_nPdfMode = PdfUnset;
    int m_bOpenFile = 0;     // 1: open the exported file afterwards
    ExportModInfo m_ExportMod;  // the chosen template (Excel)
    // The user agreed to replace the existing file at the export's one target. It is still
    // there: the export replaces it only once the new file is complete.
    bool bReplaceExisting = false;
};
