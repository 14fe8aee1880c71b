#pragma once
// The layout shared by the purchase-invoice import workbook and the failed-rows workbook:
// a note row, a heading row, then one invoice per row in columns A to E (F: why it failed).

#include <QString>
#include <QStringList>

namespace ExcelImportLayout {

// Data rows begin this many rows below the sheet's first used row.
inline constexpr int kRowsBeforeData = 2;

inline QString NoteText()
{
    const QString gap = QString(7, QLatin1Char('\t')) + QStringLiteral("  ");
    return QStringLiteral("说明：1.增值税专用发票必填项为发票代码、发票号码、开票日期、金额（不含税）。") + gap
           + QStringLiteral("2.增值税普通发票必填项为发票代码、发票号码、开票日期、校验码后六位。") + gap
           + QStringLiteral("3.此模板只适用于增值税专用发票与增值税普通发票。");
}

// The headings of columns A to E.
inline QStringList ImportHeadings()
{
    return {QStringLiteral("发票代码"), QStringLiteral("发票号码"), QStringLiteral("开票日期"), QStringLiteral("金额"),
            QStringLiteral("校验码后六位")};
}

// The failed-rows workbook adds the reason in column F.
inline QStringList FailedRowHeadings()
{
    return ImportHeadings() << QStringLiteral("错误原因");
}

}  // namespace ExcelImportLayout
