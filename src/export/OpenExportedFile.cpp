/*
 * Passes the path to the platform's file opener and, when that returns false, shows it with native
 * separators in a warning.
 */
#include "export/OpenExportedFile.h"

#include "platform/FileOpener.h"
#include "platform/MessageBox.h"

#include <QDir>

bool OpenExportedFile(const QString& path)
{
    if (platform::CurrentFileOpener().open(path))
        return true;
    platform::ShowMessage(QStringLiteral("无法打开导出文件:\n%1\n系统中没有打开此类文件的程序。").arg(QDir::toNativeSeparators(path)),
                          platform::MsgOk | platform::MsgIconWarning);
    return false;
}
