/*
 * Shows a failed export write in an error box and ends with Stopped.
 */
#include "export/ExportWriteFailure.h"

#include "platform/MessageBox.h"

JobOutcome ShowExportWriteFailure(const QString& reason)
{
    platform::ShowMessage(QStringLiteral("导出文件写入失败: %1").arg(reason), platform::MsgOk | platform::MsgIconError);
    return JobOutcome::Stopped;
}
