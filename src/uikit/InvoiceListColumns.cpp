#include "uikit/InvoiceListColumns.h"

#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <numeric>
#include <utility>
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

// A value of the field as wide as its usual ones; empty for a field whose title is wider. Where
// the field's values tell invoices apart, the longest usual one: an air ticket's number, the
// longest invoice kind the service names.
QString TypicalValue(const QString& field)
{
    static const std::map<QString, QString> typical = {
        {QStringLiteral("invoiceType"), QStringLiteral("增值税电子普通发票(通行费)")},
        {QStringLiteral("invoiceCode"), QStringLiteral("000000000000")},
        {QStringLiteral("invoiceNumber"), QStringLiteral("000-0000000000")},
        {QStringLiteral("billingDate"), QStringLiteral("0000-00-00")},
        {QStringLiteral("purchaserName"), QStringLiteral("中中中中中中中中中中")},
        {QStringLiteral("salesName"), QStringLiteral("中中中中中中中中中中")},
        {QStringLiteral("totalAmount"), QStringLiteral("000000.00")},
        {QStringLiteral("trueAmount"), QStringLiteral("000000.00")},
        {QStringLiteral("totalTax"), QStringLiteral("00000.00")},
        {QStringLiteral("amountTax"), QStringLiteral("000000.00")},
        {QStringLiteral("costType"), QStringLiteral("中中中中中")},
        {QStringLiteral("examineState"), QStringLiteral("中中中中")},
        {QStringLiteral("reimbursementState"), QStringLiteral("中中中中")},
        {QStringLiteral("cause"), QStringLiteral("中中中中中中")},
        {QStringLiteral("rejectInfo"), QStringLiteral("中中中中中中")},
        {QStringLiteral("rejectInfoOld"), QStringLiteral("中中中中中中")},
        {QStringLiteral("collectionType"), QStringLiteral("中中中中中")},
        {QStringLiteral("inputTime"), QStringLiteral("0000-00-00 00:00:00")},
        {QStringLiteral("userName"), QStringLiteral("中中中")},
        {QStringLiteral("index"), QStringLiteral("000")},
    };
    const auto found = typical.find(field);
    return found != typical.end() ? found->second : QString();
}

// A value of the field as wide as its common ones (an invoice's eight-digit number, the usual
// kinds); empty for a field whose title is wider.
QString CommonValue(const QString& field)
{
    static const std::map<QString, QString> common = {
        {QStringLiteral("invoiceType"), QStringLiteral("增值税电子普通发票")},
        {QStringLiteral("invoiceCode"), QStringLiteral("000000000000")},
        {QStringLiteral("invoiceNumber"), QStringLiteral("00000000")},
        {QStringLiteral("billingDate"), QStringLiteral("0000-00-00")},
        {QStringLiteral("salesName"), QStringLiteral("中中中中中中中中中中")},
        {QStringLiteral("totalAmount"), QStringLiteral("00000.00")},
        {QStringLiteral("trueAmount"), QStringLiteral("00000.00")},
        {QStringLiteral("costType"), QStringLiteral("中中中中")},
    };
    const auto found = common.find(field);
    return found != common.end() ? found->second : QString();
}

// A column's planned width: its title as SetColumnWidth(column, -2) fits it (the text and ten
// pixels of air), and a usual value of its field as SetColumnWidth(column, -1) fits its texts (the
// samples' digits and characters are as wide as every other of the font's).
int PlannedColumnWidth(const QFontMetrics& cells, const TitleFieldInfo& entry)
{
    const QString value = TypicalValue(entry.FieldNameEN);
    const int valueWidth = value.isEmpty() ? 0 : cells.horizontalAdvance(value) + 10;
    return std::max(cells.horizontalAdvance(entry.FieldNameCN.left(256)) + 10, valueWidth);
}

// A column's least below its title: its first character and the mark, beside the pixel the header
// and the cells start their texts at and two of air (KeepTellingColumnsInSight).
int MarkedColumnWidth(const QFontMetrics& titles, const QString& title)
{
    const QString first = title.left(!title.isEmpty() && title.at(0).isHighSurrogate() ? 2 : 1);
    return titles.horizontalAdvance(first + QChar(0x2026)) + 3;
}

enum class Others { AtValues, AtTitles, AtMarks };

// The shown columns of the set from the left as far as the last telling one, the telling ones as
// wide as their titles and usual values, the others too, only as their titles or as their marks;
// the header's sort arrow's room with them.
int PlannedTellingWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling,
                        Others others, const QStringList& keptWhole)
{
    const QFontMetrics cells(list.viewport()->font());
    const QFontMetrics titles(list.GetHeaderCtrl()->TitleFont());
    // The rows' own widths are left out: measured per bill, they set one bill's list beside the
    // form and the next one's over it.
    int leading = 0;
    int toldApart = 0;
    for (const TitleFieldInfo& entry : columns) {
        if (entry.bShow == 0)
            continue;
        const bool tells = telling.contains(entry.FieldNameEN);
        const int planned = PlannedColumnWidth(cells, entry);
        const int atTitle = cells.horizontalAdvance(entry.FieldNameCN.left(256)) + 10;
        if (tells && !keptWhole.contains(entry.FieldNameEN))
            leading += std::min({planned, atTitle, MarkedColumnWidth(titles, entry.FieldNameCN)});
        else if (tells || others == Others::AtValues)
            leading += planned;
        else if (others == Others::AtTitles)
            leading += std::min(planned, atTitle);
        else
            leading += std::min({planned, atTitle, MarkedColumnWidth(titles, entry.FieldNameCN)});
        if (tells)
            toldApart = leading;
    }
    const CHeaderCtrlCl& header = *list.GetHeaderCtrl();
    return toldApart > 0 ? toldApart + header.SortArrowRoom(header.SortArrowColumn()) : 0;
}

// The shown columns of the set from the left as far as the last telling one, each as wide as its
// title or a common value of its field and a character's air beside the list's ten pixels.
int CommonTellingWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling)
{
    const QFontMetrics cells(list.viewport()->font());
    const int air = 10 + cells.averageCharWidth();
    int leading = 0;
    int toldApart = 0;
    for (const TitleFieldInfo& entry : columns) {
        if (entry.bShow == 0)
            continue;
        leading += std::max(cells.horizontalAdvance(entry.FieldNameCN), cells.horizontalAdvance(CommonValue(entry.FieldNameEN))) + air;
        if (telling.contains(entry.FieldNameEN))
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

// Columns that give way together, each to its title before any goes below its own, then to its
// first character and the mark, the widest first.
struct Yielding
{
    std::vector<int> columns;
    std::vector<int> widths;
    std::vector<int> titled;
    std::vector<int> marked;

    void Add(int column, int width, int atTitle, int atMark)
    {
        columns.push_back(column);
        widths.push_back(width);
        titled.push_back(atTitle);
        marked.push_back(atMark);
    }
    void KeepFirst(size_t count)
    {
        for (std::vector<int>* list : {&columns, &widths, &titled, &marked})
            list->resize(std::min(count, list->size()));
    }
    // Narrows the columns by as much of `excess` as they can give; returns what is left of it.
    int GiveWay(QHeaderView& header, int excess) const
    {
        if (excess <= 0 || columns.empty())
            return excess;
        const int wanted = Sum(widths) - excess;
        std::vector<int> given = GiveWayWidestFirst(widths, titled, wanted);
        if (Sum(given) > wanted)
            given = GiveWayWidestFirst(given, marked, wanted);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (given[i] != widths[i])
                header.resizeSection(columns[i], given[i]);
        }
        return std::max(0, Sum(given) - wanted);
    }
    static int Sum(const std::vector<int>& values) { return std::accumulate(values.begin(), values.end(), 0); }
};

}  // namespace

const QStringList& TellingInvoiceFields()
{
    static const QStringList telling = {QStringLiteral("invoiceType"), QStringLiteral("invoiceNumber"), QStringLiteral("totalAmount")};
    return telling;
}

const QStringList& DecidingInvoiceFields()
{
    static const QStringList deciding = TellingInvoiceFields() +
                                        QStringList{QStringLiteral("costType"), QStringLiteral("trueAmount"),
                                                    QStringLiteral("examineState"), QStringLiteral("reimbursementState")};
    return deciding;
}

const QStringList& NumberAndAmountFields()
{
    static const QStringList kept = {QStringLiteral("invoiceNumber"), QStringLiteral("totalAmount"), QStringLiteral("trueAmount")};
    return kept;
}

void PlanColumnWidths(CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn)
{
    const QFontMetrics cells(list.viewport()->font());
    list.SetRedraw(false);
    for (int column = firstColumn; column < list.GetColumnCount(); ++column) {
        // The title's fit is kept as the list's own (the sort arrow's room with it).
        list.SetColumnWidth(column, -2);
        const QString title = list.GetColumnTitle(column).left(256);
        TitleFieldInfo entry;
        entry.FieldNameCN = title;
        entry.FieldNameEN = FieldOfColumnTitle(dictionary, title);
        list.SetColumnWidth(column, std::max(list.GetColumnWidth(column), PlannedColumnWidth(cells, entry)));
    }
    list.SetRedraw(true);
}

int TellingColumnsWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling)
{
    return PlannedTellingWidth(list, columns, telling, Others::AtValues, telling);
}

int TellingColumnsCommonWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling)
{
    return CommonTellingWidth(list, columns, telling);
}

int TellingColumnsWidthAtTitles(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling)
{
    return PlannedTellingWidth(list, columns, telling, Others::AtTitles, telling);
}

int TellingColumnsLeastWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling)
{
    return PlannedTellingWidth(list, columns, telling, Others::AtMarks, telling);
}

int TellingColumnsNarrowedWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling,
                                const QStringList& keptWhole)
{
    return PlannedTellingWidth(list, columns, telling, Others::AtMarks, keptWhole);
}

void KeepTellingColumnsInSight(CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn,
                               const QStringList& telling)
{
    KeepTellingColumnsInSight(list, dictionary, firstColumn, telling, telling);
}

void KeepTellingColumnsInSight(CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn,
                               const QStringList& telling, const QStringList& keptWhole)
{
    QHeaderView& header = *list.horizontalHeader();
    // The bar up and down keeps its room whether it shows or not: a bill of more rows than the
    // list shows would lay its bar over the end of the last telling column, and every bill of a
    // page shares its columns.
    const int sight = list.viewport()->width() -
                      (list.verticalScrollBar()->isVisible() ? 0 : list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list));
    if (sight <= 0)
        return;
    // The columns as the header shows them, the user's drags included, up to the last telling one.
    const QFontMetrics cells(list.viewport()->font());
    const QFontMetrics titles(list.GetHeaderCtrl()->TitleFont());
    Yielding others;
    size_t othersBeforeTelling = 0;
    // The telling columns not kept whole narrow last, where the others at their marks still leave
    // one out of sight.
    Yielding tellingLast;
    const auto atTitleAndMark = [&](int column) {
        const QString title = list.GetColumnTitle(column);
        const int arrow = list.GetHeaderCtrl()->SortArrowRoom(column);
        // As SetColumnWidth(column, -2) fits the title: its width, ten pixels of air and the sort
        // arrow's room where the column carries it; below it, its first character and the mark,
        // where the row has no room for more.
        return std::pair{cells.horizontalAdvance(title.left(256)) + 10 + arrow, MarkedColumnWidth(titles, title) + arrow};
    };
    const int reachOfTelling = WalkColumnsToTheLastTelling(list, dictionary, firstColumn, telling, [&](int column, bool tells) {
        const int width = header.sectionSize(column);
        if (tells) {
            othersBeforeTelling = others.columns.size();
            if (!keptWhole.contains(FieldOfColumnTitle(dictionary, list.GetColumnTitle(column)))) {
                const auto [atTitle, atMark] = atTitleAndMark(column);
                tellingLast.Add(column, width, std::min(width, atTitle), std::min({width, atTitle, atMark}));
            }
        } else if (column < firstColumn && list.GetHeaderCtrl()->HasColumnImage(column)) {
            // The clip's column is fitted to a title of zeros no one sees: it gives way with the
            // titles, down to a square of a row's height for its picture.
            const int square = std::min(width, list.GetRowHeight());
            others.Add(column, width, square, square);
        } else if (column >= firstColumn) {
            const auto [atTitle, atMark] = atTitleAndMark(column);
            others.Add(column, width, std::min(width, atTitle), std::min({width, atTitle, atMark}));
        }
        return width;
    });
    others.KeepFirst(othersBeforeTelling);
    tellingLast.GiveWay(header, others.GiveWay(header, reachOfTelling - sight));
}

}  // namespace uikit
