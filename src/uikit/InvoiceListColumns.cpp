#include "uikit/InvoiceListColumns.h"

#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"

#include <QFontMetrics>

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

namespace {

// A value of the field as wide as its usual ones; empty for a field whose title is wider.
QString TypicalValue(const QString& field)
{
    static const std::map<QString, QString> typical = {
        {QStringLiteral("invoiceType"), QStringLiteral("增值税电子普通发票")},
        {QStringLiteral("invoiceCode"), QStringLiteral("000000000000")},
        {QStringLiteral("invoiceNumber"), QStringLiteral("00000000")},
        {QStringLiteral("billingDate"), QStringLiteral("0000-00-00")},
        {QStringLiteral("salesName"), QStringLiteral("中中中中中中中中中中")},
        {QStringLiteral("totalAmount"), QStringLiteral("00000.00")},
        {QStringLiteral("trueAmount"), QStringLiteral("00000.00")},
        {QStringLiteral("costType"), QStringLiteral("中中中中")},
    };
    const auto found = typical.find(field);
    return found != typical.end() ? found->second : QString();
}

}  // namespace

int TellingColumnsWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, int firstColumn,
                        const QStringList& telling)
{
    const QFontMetrics cells(list.viewport()->font());
    // As the list fits a column to its texts: their width and ten pixels of air.
    const int air = 10 + cells.averageCharWidth();
    int leading = 0;
    int toldApart = 0;
    int column = firstColumn;
    for (const TitleFieldInfo& entry : columns) {
        if (entry.bShow == 0)
            continue;
        const int needed = std::max(cells.horizontalAdvance(entry.FieldNameCN), cells.horizontalAdvance(TypicalValue(entry.FieldNameEN))) + air;
        leading += std::max(needed, list.GetItemCount() > 0 ? list.GetColumnWidth(column) : 0);
        if (telling.contains(entry.FieldNameEN))
            toldApart = leading;
        ++column;
    }
    return toldApart;
}

}  // namespace uikit
