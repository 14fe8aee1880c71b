/*
 * Turns a failure kind and a path into the Chinese sentence a user reads. Both functions only
 * build text and keep no state; the path appears with native separators inside Chinese quotation
 * marks. SpreadsheetReader::failureText() passes in the kind and path of its last load.
 */
#include "platform/SpreadsheetReadFailure.h"

#include "platform/ReadOnlyFile.h"

#include <QDir>

namespace platform {

QString SpreadsheetReadFailureText(SpreadsheetReadFailure kind, const QString& path)
{
    const QString file = QStringLiteral("“%1”").arg(QDir::toNativeSeparators(path));
    switch (kind) {
    case SpreadsheetReadFailure::None:
        // A load that succeeded leaves None, so its failure text is empty.
        return QString();
    case SpreadsheetReadFailure::Unopenable:
        return QStringLiteral("文件%1不存在或无法打开，请确认文件在原处且有读取权限。").arg(file);
    case SpreadsheetReadFailure::NotOrdinaryFile:
        // One arg call with both values fills the places in a single pass, so a path that itself
        // contains %2 is shown as it stands; chained calls would put the reason inside the path.
        return QStringLiteral("文件%1%2（而是管道、设备或文件夹等），无法读取，请选择保存在磁盘上的工作簿。")
            .arg(file, NotOrdinaryFileReason());
    case SpreadsheetReadFailure::CellTooLarge:
        return QStringLiteral("文件%1中有一段内容过长，超过了一个单元格最多能容纳的32767个字符，本程序不能读取，"
                              "请检查该文件，缩短过长的单元格后再导入。").arg(file);
    case SpreadsheetReadFailure::NotAWorkbook:
        return QStringLiteral("文件%1不是表格工作簿，请选择用表格软件保存的工作簿。").arg(file);
    case SpreadsheetReadFailure::TooLarge:
        return QStringLiteral("文件%1中的数据过多，超出了本程序一次能读取的数量，请分成几个文件后再导入。").arg(file);
    case SpreadsheetReadFailure::UnsupportedKind:
        return QStringLiteral("文件%1是本程序不能读取的一种工作簿（例如加了密码，或内容的格式与文件扩展名不符），"
                              "请用表格软件另存为普通工作簿后再导入。").arg(file);
    case SpreadsheetReadFailure::OpenDocument:
        return QStringLiteral("文件%1是OpenDocument表格（.ods），本程序不能读取，请用表格软件打开后另存为.xlsx或.xls格式再导入。")
            .arg(file);
    case SpreadsheetReadFailure::OldExcel:
        // No-break spaces: a line break would part the names of the formats.
        return QStringLiteral("文件%1是Excel\u00A095或更早版本的工作簿，本程序不能读取，"
                              "请用表格软件打开后另存为Excel\u00A097-2003工作簿（.xls）或Excel工作簿（.xlsx）再导入。")
            .arg(file);
    case SpreadsheetReadFailure::Stopped:
        return QStringLiteral("文件%1的读取已取消。").arg(file);
    // Leaves the switch for the sentence after it, which also serves a value that matches no case.
    case SpreadsheetReadFailure::Damaged:
        break;
    }
    return QStringLiteral("文件%1已损坏或不完整，无法读取其中的表格。").arg(file);
}

QString EmptySheetText(const QString& path, const QString& sheetName)
{
    // Path and sheet name go in together, for either may contain a percent sign and a digit.
    return QStringLiteral("文件“%1”打开时显示的工作表“%2”中没有数据，没有导入任何内容：请把数据放在这个工作表中，"
                          "或把有数据的工作表移到最前并保存后再导入。")
        .arg(QDir::toNativeSeparators(path), sheetName);
}

}  // namespace platform
