#pragma once
// A print job held back until it is whole. Qt's print engines on Linux cannot take back pages
// once given (QPrinter::abort does nothing there: ending the painter sends what was drawn), so
// the pages are written into a PDF file of the private work folder instead of the chosen
// printer or file, and only a whole job is handed on: a job stopped halfway sends nothing.
//
// Send hands the job on: a PDF file chosen in the print dialog receives it in one step (an
// earlier file of that name stays as it was until then); a printer receives it through the
// CUPS client (lp) with the job's name, copies, sides and colour as chosen.

#include "export/ExportWorkFile.h"

#include <QPrinter>
#include <QString>

class PrintSpool
{
public:
    // Points printer's output at the held file; call before painting on it.
    explicit PrintSpool(QPrinter& printer);
    PrintSpool(const PrintSpool&) = delete;
    PrintSpool& operator=(const PrintSpool&) = delete;
    // A job never sent is removed with its file.
    ~PrintSpool() = default;

    // Whether any page was drawn into the held file.
    bool HoldsPages() const;
    // Hands the whole job to the printer or file chosen (nothing when no page was drawn); false
    // with the reason when it could not. Call once the painter has ended.
    bool Send(QString* reason);

private:
    bool SendToPrinter(QString* reason);

    // What the print dialog chose, read before the output moved to the held file.
    QString m_chosenFile;     // the PDF file chosen, empty for a printer
    QString m_chosenPrinter;  // the printer chosen
    QString m_jobName;
    int m_copies = 1;
    QPrinter::DuplexMode m_duplex = QPrinter::DuplexNone;
    bool m_greyscale = false;
    ExportWorkFile m_held;
};
