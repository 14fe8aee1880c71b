#include "uikit/InvoiceListColumns.h"

#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"

namespace uikit {

void LoadAttachmentPictures(CListCtrlCl& list)
{
    list.SetImageMode(1);
    list.AddImage(546, QStringLiteral("PNG"));
    list.AddImage(547, QStringLiteral("PNG"));
}

void InsertCheckedInvoiceColumns(CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, int checkWidth,
                                 int attachmentWidth)
{
    list.InsertColumn(0, QString(), CListCtrlCl::kFormatLeft, checkWidth);
    list.InsertImageColumn(1, kSelectedAttachmentPicture, attachmentWidth);
    for (const TitleFieldInfo& column : columns) {
        if (column.bShow != 0)
            list.InsertColumn(list.GetColumnCount(), column.FieldNameCN, CListCtrlCl::kFormatLeft, 100);
    }
}

void MarkAttachment(CListCtrlCl& list, int row, int column)
{
    list.SetItemImage(row, column, kAttachmentPicture, kSelectedAttachmentPicture);
}

QString FieldOfColumnTitle(const std::vector<TitleFieldInfo>& dictionary, const QString& title)
{
    QString field;
    for (const TitleFieldInfo& entry : dictionary) {
        if (entry.FieldNameCN == title)
            field = entry.FieldNameEN;
    }
    return field;
}

void ShowSortArrow(CListCtrlCl& list, const std::map<QString, int>& rules, const std::vector<TitleFieldInfo>& dictionary,
                   int firstColumn)
{
    int column = -1;
    bool ascending = true;
    if (!rules.empty()) {
        const auto& [field, order] = *rules.begin();
        ascending = order != 0;
        for (int shown = firstColumn; shown < list.GetColumnCount() && column < 0; ++shown)
            if (FieldOfColumnTitle(dictionary, list.GetColumnTitle(shown)) == field)
                column = shown;
    }
    list.GetHeaderCtrl()->SetSortArrow(column, ascending);
}

}  // namespace uikit
