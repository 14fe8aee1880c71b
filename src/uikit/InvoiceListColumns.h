#pragma once
// What the invoice report lists share around their columns: the check-box column, the
// attachment column with its clip picture, the shown columns of the column dictionary and the
// header's arrow on the column the list is sorted by.

#include "foundation/TitleFieldInfo.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class CListCtrlCl;

namespace uikit {

// The list's pictures: the clip (1) and the clip of a selected row (2).
inline constexpr int kAttachmentPicture = 1;
inline constexpr int kSelectedAttachmentPicture = 2;

// Loads pictures 546 and 547 as the list's clip pictures.
void LoadAttachmentPictures(CListCtrlCl& list);
// The check-box column 0 (checkWidth wide), the attachment column 1 (attachmentWidth wide) and
// after them every shown column of the set by its title, left-aligned and 100 wide.
void InsertCheckedInvoiceColumns(CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, int checkWidth,
                                 int attachmentWidth);
// The clip in the row's cell of the attachment column.
void MarkAttachment(CListCtrlCl& list, int row, int column);
// The field a column title stands for: the key of the last dictionary entry with that title;
// empty for a title no entry has (the check column, the attachment column).
QString FieldOfColumnTitle(const std::vector<TitleFieldInfo>& dictionary, const QString& title);
// Puts the header's sort arrow on the first column from firstColumn on whose title stands for
// the field the first of the sort rules orders by (field name → order, 0 descending, any other
// ascending); no arrow where the list shows no such column.
void ShowSortArrow(CListCtrlCl& list, const std::map<QString, int>& rules, const std::vector<TitleFieldInfo>& dictionary,
                   int firstColumn);

// The fields whose columns tell a row's invoice from the others: 发票类型, 发票号码 and 金额.
const QStringList& TellingInvoiceFields();
// Those and the fields a reviewer decides a bill by: 费用类型, 实报金额, 审核状态 and 报销状态.
const QStringList& DecidingInvoiceFields();
// Of those, the ones a list beside a form keeps whole longest: 发票号码, 金额 and 实报金额.
const QStringList& NumberAndAmountFields();

// Every shown column from firstColumn on as wide as its title and a usual value of its field need
// (the longest usual one where the field's values tell invoices apart: an air ticket's number, the
// longest invoice kind), never as the rows shown: every bill of a page opens with the same columns.
// A longer text is drawn cut with "…".
void PlanColumnWidths(CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn);

// The width of the shown columns of the set, from the left as far as the last whose field is one of `telling`: each as wide as its title and a typical value
// of its field need. Worked out from what every bill shares (the fonts, the titles, the usual
// values), never from the rows shown, so a page plans one layout for all its bills. 0 where none of
// them is shown.
int TellingColumnsWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling);
// The same with each column as wide as its title or a common value of its field (an invoice's
// eight-digit number, the usual kinds) needs, without the sort arrow's room: the least of a list
// whose columns fit the rows it shows, which a bill of longer texts narrows.
int TellingColumnsCommonWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling);
// The same with the columns between the telling ones only as wide as their titles: the least a
// list shows its telling columns in before their neighbours' titles are cut.
int TellingColumnsWidthAtTitles(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling);
// The same with the columns between the telling ones at one character of their titles and the
// mark: the least a list shows its telling columns whole in (KeepTellingColumnsInSight).
int TellingColumnsLeastWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling);
// The same with the telling columns but those of `keptWhole` at their marks too: the least a list
// shows the columns of `keptWhole` whole in (KeepTellingColumnsInSight with `keptWhole`).
int TellingColumnsNarrowedWidth(const CListCtrlCl& list, const std::vector<TitleFieldInfo>& columns, const QStringList& telling,
                                const QStringList& keptWhole);

// Where the columns fitted to their texts carry a telling column (a `telling` field by the
// dictionary's titles) past what the list shows across, the other columns before it in the
// header's order give way, the widest first, down to their titles' width; where that is still too
// wide, on below their titles, the widest first, down to one character of the title and the "…"
// mark. A column before firstColumn showing a picture for its title (the clip) gives way with the
// titles, down to a square of a row's height. The telling columns keep their widths and stay in
// sight without a scroll sideways, in the page's own column order. A narrowed column's title and
// texts are drawn cut with the mark. The room of the vertical bar is kept whether it shows or not,
// so a bill of many rows and one of few share their columns.
void KeepTellingColumnsInSight(CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn,
                               const QStringList& telling);
// The same, and where the other columns at their marks still leave a telling column out of sight,
// the telling columns but those of `keptWhole` give way too, the widest first, to their titles and
// then to their marks: the columns of `keptWhole` stay whole in sight longest.
void KeepTellingColumnsInSight(CListCtrlCl& list, const std::vector<TitleFieldInfo>& dictionary, int firstColumn,
                               const QStringList& telling, const QStringList& keptWhole);

}  // namespace uikit
