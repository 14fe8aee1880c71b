#include "export/PrintSpool.h"

#include "foundation/CCommonTool.h"
#include "imaging/CScanFileNamer.h"

#include <QFileInfo>
#include <QPrinter>
#include <QProcess>

#include <algorithm>

namespace {

// lp hands the file to the local scheduler and returns; it waits for no printer.
constexpr int kSubmitMs = 60 * 1000;

}  // namespace

PrintSpool::PrintSpool(QPrinter& printer)
    : m_chosenFile(printer.outputFileName()),
      m_chosenPrinter(printer.printerName()),
      m_jobName(printer.docName()),
      m_copies(std::max(1, printer.copyCount())),
      m_duplex(printer.duplex()),
      m_greyscale(printer.colorMode() == QPrinter::GrayScale),
      m_held(CScanFileNamer::NextPath(theCommonTool.GetTempWorkPath(), QStringLiteral(".pdf")))
{
    printer.setOutputFileName(m_held.Path());
    // A file chosen gets one copy of the pages as a PDF always does; a printer makes the copies.
    printer.setCopyCount(1);
}

bool PrintSpool::HoldsPages() const
{
    return !m_held.IsEmpty() && QFileInfo(m_held.Path()).isFile();
}

bool PrintSpool::Send(QString* reason)
{
    if (!HoldsPages())
        return true;
    if (!m_chosenFile.isEmpty())
        return m_held.MoveTo(m_chosenFile, reason);
    return SendToPrinter(reason);
}

bool PrintSpool::SendToPrinter(QString* reason)
{
    QStringList arguments{QStringLiteral("-d"), m_chosenPrinter, QStringLiteral("-t"), m_jobName,
                          QStringLiteral("-n"), QString::number(m_copies)};
    switch (m_duplex) {
    case QPrinter::DuplexLongSide: arguments << QStringLiteral("-o") << QStringLiteral("sides=two-sided-long-edge"); break;
    case QPrinter::DuplexShortSide: arguments << QStringLiteral("-o") << QStringLiteral("sides=two-sided-short-edge"); break;
    case QPrinter::DuplexNone: arguments << QStringLiteral("-o") << QStringLiteral("sides=one-sided"); break;
    case QPrinter::DuplexAuto: break;
    }
    if (m_greyscale)
        arguments << QStringLiteral("-o") << QStringLiteral("print-color-mode=monochrome");
    // The held file's name ends the options: "--" keeps it from being read as one.
    arguments << QStringLiteral("--") << m_held.Path();
    QProcess lp;
    lp.start(QStringLiteral("lp"), arguments);
    const bool submitted = lp.waitForFinished(kSubmitMs) && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
    if (!submitted) {
        if (lp.state() != QProcess::NotRunning) {
            lp.kill();
            lp.waitForFinished(kSubmitMs);
        }
        if (reason) {
            const QString said = QString::fromLocal8Bit(lp.readAllStandardError()).trimmed();
            *reason = said.isEmpty() ? QStringLiteral("打印机“%1”未接受打印任务").arg(m_chosenPrinter)
                                     : QStringLiteral("打印机“%1”未接受打印任务：%2").arg(m_chosenPrinter, said);
        }
        return false;
    }
    // lp has copied the file into the scheduler's spool; ours goes with the object.
    return true;
}
