#pragma once
// The message of an export whose output file could not be made or written.

#include "uikit/ProgressJobRunner.h"

#include <QString>

// Shows "导出文件写入失败: %1" with the reason (error box) and answers Stopped: nothing was
// exported.
JobOutcome ShowExportWriteFailure(const QString& reason);
