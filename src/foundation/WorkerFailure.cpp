#include "foundation/WorkerFailure.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"

#include <QtGlobal>

#include <new>

QString LogWorkerFailure(const QString& what) noexcept
{
    try {
        QString text = QStringLiteral("an unknown exception");
        try {
            throw;
        } catch (const std::exception& e) {
            text = QString::fromLocal8Bit(e.what());
        } catch (...) {
        }
        const QString line = QStringLiteral("%1 failed: %2").arg(what, text);
        qWarning("%s", qPrintable(line));
        if (theConfig.m_nIsWriteLog != 0)
            theCommonTool.WriteLog(theCommonTool.GetLogFilePath(), line + QStringLiteral("\r\n"));
        return text;
    } catch (...) {
        // Out of memory even for the message: the failure is still reported, without its text.
        return {};
    }
}
