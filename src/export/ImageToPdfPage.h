#pragma once
// One invoice picture file turned into a PDF file of one page, for the exports of one PDF file
// per invoice.

#include "foundation/OutputFile.h"

#include <QString>

// Writes a PDF of one page holding the picture at imagePath, sized by InvoicePageSizeOfBytes for
// the invoice type code (drawnPage: a PDF page's picture the program drew) and filled by the picture, to pdfPath (replacing a file there, or with
// KeepExisting failing on a name taken since it was found free), and deletes
// the picture once the PDF is in place. The picture file itself is never rewritten; a JPEG is
// embedded byte for byte. False, with no PDF written and the picture left where it was, when the
// picture cannot be read or the PDF cannot be written. Opening the PDF is the caller's part.
bool ImageToPdfPage(const QString& imagePath, const QString& pdfPath, int invoiceTypeCode,
                    OutputFile::AtTarget atTarget = OutputFile::AtTarget::Replace, bool drawnPage = false);
