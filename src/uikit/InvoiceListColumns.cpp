#include "uikit/InvoiceListColumns.h"

#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <vector>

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

const QStringList& TellingInvoiceFields()
{
    static const QStringList telling = {QStringLiteral("invoiceType"), QStringLiteral("invoiceNumber"), QStringLiteral("totalAmount")};
    return telling;
}

int TellingColumnsWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling)
{
    const QFontMetrics cells(list.viewport()->font());
    // As the list fits a column to its texts: their width and ten pixels of air. The rows' own
    // widths are left out: measured per bill, they set one bill's list beside the form and the
    // next one's over it.
    const int air = 10 + cells.averageCharWidth();
    int leading = 0;
    int toldApart = 0;
    for (const TitleFieldInfo& entry : columns) {
        if (entry.bShow == 0)
            continue;
        leading += std::max(cells.horizontalAdvance(entry.FieldNameCN), cells.horizontalAdvance(TypicalValue(entry.FieldNameEN))) + air;
        if (telling.contains(entry.FieldNameEN))
            toldApart = leading;
    }
    return toldApart;
}

void KeepTellingColumnsInSight(CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn,
                               const QStringList& telling)
{
    const QHeaderView& header = *list.horizontalHeader();
    // Rows just put in show their bar up and down only at the list's next layout: its room is
    // kept already.
    const bool barComing = !list.verticalScrollBar()->isVisible() && list.verticalHeader()->length() > list.viewport()->height();
    const int sight = list.viewport()->width() -
                      (barComing ? list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) : 0);
    if (sight <= 0)
        return;
    // The columns as the header shows them, the user's drags included, up to the last telling one.
    struct Yielding
    {
        int column;
        int width;
        int least;
    };
    std::vector<Yielding> yielding;
    int reach = 0;
    int reachOfTelling = 0;
    size_t yieldingBeforeTelling = 0;
    const QFontMetrics cells(list.viewport()->font());
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (column < 0 || header.isSectionHidden(column))
            continue;
        reach += header.sectionSize(column);
        const QString title = list.GetColumnTitle(column);
        if (column >= firstColumn && telling.contains(FieldOfColumnTitle(dictionary, title))) {
            reachOfTelling = reach;
            yieldingBeforeTelling = yielding.size();
            continue;
        }
        if (column < firstColumn)
            continue;
        // As SetColumnWidth(column, -2) fits the title: its width, ten pixels of air and the sort
        // arrow's room where the column carries it.
        const int titled = cells.horizontalAdvance(title.left(256)) + 10 + list.GetHeaderCtrl()->SortArrowRoom(column);
        yielding.push_back({column, header.sectionSize(column), std::min(header.sectionSize(column), titled)});
    }
    yielding.resize(yieldingBeforeTelling);
    int excess = reachOfTelling - sight;
    if (excess <= 0 || yielding.empty())
        return;
    // The widest give way first: one cap for all, lowered until the telling columns are in sight
    // or every column stands at its title.
    const auto widthsUnder = [&](int cap) {
        int total = 0;
        for (const Yielding& column : yielding)
            total += std::max(column.least, std::min(column.width, cap));
        return total;
    };
    int before = 0;
    for (const Yielding& column : yielding)
        before += column.width;
    const int wanted = before - excess;
    int low = 0;
    int high = 0;
    for (const Yielding& column : yielding)
        high = std::max(high, column.width);
    // The highest cap whose widths fit what is wanted.
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (widthsUnder(middle) <= wanted ? low : high) = middle;
    }
    const int cap = widthsUnder(high) <= wanted ? high : low;
    for (const Yielding& column : yielding) {
        const int width = std::max(column.least, std::min(column.width, cap));
        if (width != column.width)
            list.horizontalHeader()->resizeSection(column.column, width);
    }
}

}  // namespace uikit
