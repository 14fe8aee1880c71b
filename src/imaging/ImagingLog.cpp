/*
 * Hands a line of text, ended with CR LF, to the program's log.
 */
#include "imaging/ImagingLog.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"

namespace imaging {

void LogLine(const QString& text)
{
    // At zero the text is dropped and the caller is not told.
    if (theConfig.m_nIsWriteLog != 0)
        theCommonTool.WriteLog(theCommonTool.GetLogFilePath(), text + QStringLiteral("\r\n"));
}

}  // namespace imaging
