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

// The shown columns of the set from the left as far as the last telling one, the telling ones as
// wide as their titles and typical values, the others too or only as their titles.
int PlannedTellingWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling,
                        bool othersAtTitles)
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
        const bool tells = telling.contains(entry.FieldNameEN);
        const int value = tells || !othersAtTitles ? cells.horizontalAdvance(TypicalValue(entry.FieldNameEN)) : 0;
        leading += std::max(cells.horizontalAdvance(entry.FieldNameCN), value) + air;
        if (tells)
            toldApart = leading;
    }
    return toldApart;
}

// Lowers one cap over the widths, never below their leasts, until they sum to `wanted` at most or
// all stand at their leasts: the widest give way first.
std::vector<int> GiveWayWidestFirst(const std::vector<int>& widths, const std::vector<int>& leasts, int wanted)
{
    const auto under = [&](int cap) {
        int total = 0;
        for (size_t i = 0; i < widths.size(); ++i)
            total += std::max(leasts[i], std::min(widths[i], cap));
        return total;
    };
    int low = 0;
    int high = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    // The highest cap whose widths fit what is wanted.
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        (under(middle) <= wanted ? low : high) = middle;
    }
    const int cap = under(high) <= wanted ? high : low;
    std::vector<int> given(widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        given[i] = std::max(leasts[i], std::min(widths[i], cap));
    return given;
}

// Calls `visit(column, tells)` for each shown column in the header's order, which returns the
// width the column counts with; returns how far the columns reach up to the last telling one.
template <typename Visit>
int WalkColumnsToTheLastTelling(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn,
                                const QStringList& telling, Visit visit)
{
    const QHeaderView& header = *list.horizontalHeader();
    int reach = 0;
    int reachOfTelling = 0;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (column < 0 || header.isSectionHidden(column))
            continue;
        const bool tells = column >= firstColumn && telling.contains(FieldOfColumnTitle(dictionary, list.GetColumnTitle(column)));
        reach += visit(column, tells);
        if (tells)
            reachOfTelling = reach;
    }
    return reachOfTelling;
}

}  // namespace

const QStringList& TellingInvoiceFields()
{
    static const QStringList telling = {QStringLiteral("invoiceType"), QStringLiteral("invoiceNumber"), QStringLiteral("totalAmount")};
    return telling;
}

int TellingColumnsWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling)
{
    return PlannedTellingWidth(list, columns, telling, false);
}

int TellingColumnsWidthAtTitles(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling)
{
    return PlannedTellingWidth(list, columns, telling, true);
}

int TellingColumnsReach(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn,
                        const QStringList& telling)
{
    int all = 0;
    const int reach = WalkColumnsToTheLastTelling(list, dictionary, firstColumn, telling, [&](int column, bool) {
        // Not the section's width: the last column stretches to the list's edge.
        const int fitted = list.FittedWidth(column);
        const int width = fitted > 0 ? fitted : list.horizontalHeader()->sectionSize(column);
        all += width;
        return width;
    });
    return reach > 0 ? reach : all;
}

void KeepTellingColumnsInSight(CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn,
                               const QStringList& telling)
{
    QHeaderView& header = *list.horizontalHeader();
    // Rows just put in show their bar up and down only at the list's next layout: its room is
    // kept already.
    const bool barComing = !list.verticalScrollBar()->isVisible() && list.verticalHeader()->length() > list.viewport()->height();
    const int sight = list.viewport()->width() -
                      (barComing ? list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list) : 0);
    if (sight <= 0)
        return;
    // The columns as the header shows them, the user's drags included, up to the last telling one.
    const QFontMetrics cells(list.viewport()->font());
    const QFontMetrics titles(list.GetHeaderCtrl()->TitleFont());
    std::vector<int> yielding;
    std::vector<int> widths;
    std::vector<int> titled;
    std::vector<int> marked;
    size_t yieldingBeforeTelling = 0;
    const int reachOfTelling = WalkColumnsToTheLastTelling(list, dictionary, firstColumn, telling, [&](int column, bool tells) {
        const int width = header.sectionSize(column);
        if (tells) {
            yieldingBeforeTelling = yielding.size();
        } else if (column < firstColumn && list.GetHeaderCtrl()->HasColumnImage(column)) {
            // The clip's column is fitted to a title of zeros no one sees: it gives way with the
            // titles, down to a square of a row's height for its picture.
            const int square = std::min(width, list.GetRowHeight());
            yielding.push_back(column);
            widths.push_back(width);
            titled.push_back(square);
            marked.push_back(square);
        } else if (column >= firstColumn) {
            const QString title = list.GetColumnTitle(column);
            const int arrow = list.GetHeaderCtrl()->SortArrowRoom(column);
            // As SetColumnWidth(column, -2) fits the title: its width, ten pixels of air and the
            // sort arrow's room where the column carries it.
            const int atTitle = cells.horizontalAdvance(title.left(256)) + 10 + arrow;
            // Below its title: its first character and the mark, beside the pixel the header
            // and the cells start their texts at and two of air, where the row has no room for
            // more.
            const QString first = title.left(!title.isEmpty() && title.at(0).isHighSurrogate() ? 2 : 1);
            const int atMark = titles.horizontalAdvance(first + QChar(0x2026)) + 3 + arrow;
            yielding.push_back(column);
            widths.push_back(width);
            titled.push_back(std::min(width, atTitle));
            marked.push_back(std::min({width, atTitle, atMark}));
        }
        return width;
    });
    yielding.resize(yieldingBeforeTelling);
    widths.resize(yieldingBeforeTelling);
    titled.resize(yieldingBeforeTelling);
    marked.resize(yieldingBeforeTelling);
    const int excess = reachOfTelling - sight;
    if (excess <= 0 || yielding.empty())
        return;
    int before = 0;
    for (const int width : widths)
        before += width;
    const int wanted = before - excess;
    // Every column gives way to its title before any goes below its own.
    std::vector<int> given = GiveWayWidestFirst(widths, titled, wanted);
    int atTitles = 0;
    for (const int width : given)
        atTitles += width;
    if (atTitles > wanted)
        given = GiveWayWidestFirst(given, marked, wanted);
    for (size_t i = 0; i < yielding.size(); ++i) {
        if (given[i] != widths[i])
            header.resizeSection(yielding[i], given[i]);
    }
}

}  // namespace uikit
