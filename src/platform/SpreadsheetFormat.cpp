/*
 * Chooses by the path's ending alone, without opening the file, so an empty path gives Xls too.
 */
#include "platform/SpreadsheetFormat.h"

namespace platform {

SpreadsheetFormat SpreadsheetFormatForPath(const QString& path)
{
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? SpreadsheetFormat::Xlsx
                                                                       : SpreadsheetFormat::Xls;
}

}  // namespace platform
