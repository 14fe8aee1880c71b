/*
 * Implements the list as a thin layer over a model that holds the rows, a header that holds
 * titles, pictures and the sort arrow, and a delegate that paints the cells. Setters write to the
 * model, the header or the shared appearance record and ask for a repaint where one is needed.
 * Column changes must keep the header's records, the two vectors of fitted widths and the model in
 * step. Appended rows may not be announced to Qt yet, so code that needs a model index announces
 * them first. Programmatic check changes stay silent, while user actions end in signals.
 */
#include "uikit/CListCtrlCl.h"

#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CellFont.h"
#include "uikit/CutTextTips.h"
#include "foundation/CCommonTool.h"
#include "uikit/ReportListDelegate.h"
#include "uikit/ReportListModel.h"
#include "uikit/ProgramResource.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

CListCtrlCl::CListCtrlCl(QWidget* parent)
    : QTableView(parent)
    , m_model(new ReportListModel(this))
    , m_header(new CHeaderCtrlCl(this))
{
    // Built here and not in the initialiser list, as m_appearance is declared after m_delegate and
    // would not be constructed yet.
    m_delegate = new ReportListDelegate(*m_model, m_appearance, this);
    setHorizontalHeader(m_header);
    setModel(m_model);
    setItemDelegate(m_delegate);

    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    // Other methods compute a row's position as a row count times GetRowHeight, so no row may have
    // a height of its own.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    // With scrolling per item the bar's value is a row number, which GetTopIndex returns and the
    // repaint arithmetic relies on; scrolling per pixel would break both.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_header->setSectionResizeMode(QHeaderView::Interactive);

    ApplyCellFont();
    ApplyRowHeight();
    uikit::TipCutTexts(this);
    m_model->SetShownRowsProbe([this](int row) { return isVisible() && updatesEnabled() && IsRowOnScreen(row); });

    connect(m_header, &QHeaderView::sectionClicked, this, &CListCtrlCl::columnClicked);
    // Must follow setModel, which creates the selection model connected here. DeleteItem raises
    // m_quietSelection to silence this handler while the view shuffles the selection.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_quietSelection)
            emit selectedItemChanged(GetSelectedItem());
    });
    // Any use of a scroll bar takes the keyboard focus first, so an editor a screen shows over
    // the list loses it (and commits) before the rows move under it.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
        connect(bar, &QAbstractSlider::actionTriggered, this, [this](int) { setFocus(Qt::MouseFocusReason); });
        // Grabbing the handle triggers no action until it moves, so the press is connected as
        // well.
        connect(bar, &QAbstractSlider::sliderPressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    }
}

CListCtrlCl::~CListCtrlCl() = default;

// ---- set-up ----

quint32 CListCtrlCl::SetExtendedStyle(quint32 style)
{
    // The style is replaced, not merged: 0x35 turns on grid lines, check boxes and movable
    // columns, 0x31 drops the check boxes, and 0x21 leaves only the grid lines of these three.
    const quint32 previous = m_extendedStyle;
    // Overwrites what ShowHeaderCheckBox set, so a header box that differs from the row boxes has
    // to be asked for after this call.
    m_header->m_checkBoxShown = (style & kCheckBoxes) != 0;
    m_extendedStyle = style;
    m_appearance.checkBoxes = (style & kCheckBoxes) != 0;
    m_appearance.gridLines = (style & kGridLines) != 0;
    m_header->setSectionsMovable((style & kHeaderDragDrop) != 0);
    viewport()->update();
    m_header->viewport()->update();
    return previous;
}

void CListCtrlCl::SetShowSelectionAlways(bool always)
{
    m_appearance.showSelectionAlways = always;
    viewport()->update();
}

void CListCtrlCl::ShowHeaderCheckBox(bool show)
{
    m_header->m_checkBoxShown = show;
}

void CListCtrlCl::SetHeaderCheck(bool checked)
{
    m_header->m_checked = checked;
    m_header->viewport()->update();
}

bool CListCtrlCl::GetHeaderCheck() const
{
    return m_header->m_checked;
}

void CListCtrlCl::SetHeaderCheckFromRows()
{
    const int rows = GetItemCount();
    // An empty list starts at false and so clears the box; otherwise the loop stops at the first
    // unticked row.
    bool all = rows > 0;
    for (int row = 0; all && row < rows; ++row)
        all = GetCheck(row);
    SetHeaderCheck(all);
}

// The new state comes from the header box, not from the rows: with the box clear, a list of mixed
// rows becomes fully ticked. The rows go through SetCheck, so checkChanged is not emitted for
// them.
bool CListCtrlCl::FlipAllChecks()
{
    const bool checked = !GetHeaderCheck();
    SetHeaderCheck(checked);
    // While updates are off, dataChanged returns at once for each row; switching them on again
    // repaints the list once.
    SetRedraw(false);
    for (int row = 0; row < GetItemCount(); ++row)
        SetCheck(row, checked);
    SetRedraw(true);
    return checked;
}

// The row height follows the new font only when no height was set; a positive m_rowHeight stays as
// it is.
void CListCtrlCl::SetFontSize(int height, int width)
{
    m_fontHeight = height;
    m_fontWidth = width;
    ApplyCellFont();
    if (m_rowHeight <= 0)
        ApplyRowHeight();
}

void CListCtrlCl::SetRowHeight(int height)
{
    m_rowHeight = height;
    ApplyRowHeight();
}

void CListCtrlCl::SetHeaderFontSize(int height, int width)
{
    m_header->SetFontSize(height, width);
}

void CListCtrlCl::SetHeaderHeight(float height)
{
    m_header->SetHeight(height);
    // Makes the table lay out its header and viewport again, so the rows start below the new
    // header height.
    updateGeometries();
}

void CListCtrlCl::SetHeaderBkColor(int red, int green, int blue, int step)
{
    m_header->SetBkColor(red, green, blue, step);
}

void CListCtrlCl::SetImageMode(int mode)
{
    m_appearance.imageMode = mode;
    m_header->m_imageMode = mode != 0;
    viewport()->update();
    m_header->viewport()->update();
}

void CListCtrlCl::AddImage(unsigned resourceId, const QString& resourceType)
{
    // Premultiplied ARGB is a format QPainter draws quickly, so the conversion is paid once here
    // and not at each paint. Both lists grow together, which keeps a picture number the same for
    // cells and header.
    m_appearance.pictures.push_back(uikit::LoadResourceImage(resourceId, resourceType)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied));
    m_header->AddImage(resourceId, resourceType);
}

void CListCtrlCl::ApplyCellFont()
{
    // The metrics are stored with the font, so they are worked out once per font change.
    // ApplyRowHeight must run after this when the height depends on the font.
    m_appearance.cellFont = uikit::MakeCellFont(m_fontHeight, m_fontWidth);
    m_appearance.cellMetrics = QFontMetrics(m_appearance.cellFont);
    m_appearance.cellCharHeight = m_appearance.cellMetrics.height();
    m_appearance.cellAscent = m_appearance.cellMetrics.ascent();
    // The painter of every paint starts with this font, so cells rarely need to set it.
    viewport()->setFont(m_appearance.cellFont);
}

// A character height of 14 gives max(14, 16) + 2 = 18, and one of 22 gives 24.
int CListCtrlCl::NaturalRowHeight() const
{
    // What a list view measures for a row of this font: the text or a small icon, plus a margin.
    return std::max(m_appearance.cellCharHeight, 16) + 2;
}

int CListCtrlCl::GetRowHeight() const
{
    return m_rowHeight > 0 ? m_rowHeight : NaturalRowHeight();
}

void CListCtrlCl::ApplyRowHeight()
{
    verticalHeader()->setDefaultSectionSize(GetRowHeight());
}

// ---- columns ----

int CListCtrlCl::GetColumnCount() const
{
    return m_model->ColumnCount();
}

int CListCtrlCl::InsertColumn(int column, const QString& title, int format, int width, int)
{
    if (column < 0)
        return -1;
    // From here on the index is at most the column count, so inserting into the vectors stays in
    // range and a large index appends.
    column = std::min(column, GetColumnCount());
    // The records go where the column goes, so a title always belongs to its column.
    m_header->m_titles.insert(column, title);
    m_textFitWidths.insert(m_textFitWidths.begin() + column, width);
    m_titleFitWidths.insert(m_titleFitWidths.begin() + column, width);
    // The header's codes differ from the format numbers: right (1) becomes '2', and centre (2),
    // like any other value, becomes '1'.
    QChar code = u'1';
    if (format == kFormatLeft)
        code = u'0';
    else if (format == kFormatRight)
        code = u'2';
    m_header->m_alignCodes.append(code);
    // Header pictures belong to their columns and move right with them.
    for (int later = GetColumnCount() - 1; later >= column; --later) {
        // Runs from the last column down so that no picture is overwritten before it has moved:
        // inserting at 1 among four columns moves 3 to 4, 2 to 3, then 1 to 2.
        if (m_header->HasColumnImage(later)) {
            m_header->SetColumnImage(later + 1, m_header->ColumnImage(later));
            m_header->RemoveColumnImage(later);
        }
    }

    // An arrow on the insertion point or after it shifts by one. Without an arrow the column is
    // -1, which is below any index that gets here.
    if (m_header->SortArrowColumn() >= column)
        m_header->SetSortArrow(m_header->SortArrowColumn() + 1, m_header->SortArrowAscending());

    // The model grows last, since GetColumnCount reads it and the loop above needs the old count.
    // The section must exist before it can be resized; a negative width leaves its default size.
    m_model->InsertColumnAt(column);
    if (width >= 0)
        m_header->resizeSection(column, width);
    return column;
}

// Adds zeros until the text is at least the given width in the widget's own font: with zeros 7
// pixels wide, 30 gives five of them (35). A width of 0 or less gives an empty title.
QString CListCtrlCl::ZeroTitleForWidth(int width) const
{
    const QFontMetrics metrics(font());
    QString title;
    while (metrics.horizontalAdvance(title) < width)
        title.append(u'0');
    return title;
}

int CListCtrlCl::InsertImageColumn(int column, int pictureNumber, int width)
{
    // The returned index is used for the picture, as InsertColumn may have lowered the requested
    // one to the end of the list.
    const int inserted = InsertColumn(column, ZeroTitleForWidth(width), kFormatLeft, width);
    if (inserted >= 0)
        m_header->SetColumnImage(inserted, pictureNumber);
    return inserted;
}

bool CListCtrlCl::DeleteColumn(int column, bool headerPictureOnly)
{
    if (headerPictureOnly) {
        m_header->RemoveColumnImage(column);
        return true;
    }
    if (column < 0 || column >= GetColumnCount())
        return false;
    m_header->m_titles.removeAt(column);
    m_textFitWidths.erase(m_textFitWidths.begin() + column);
    m_titleFitWidths.erase(m_titleFitWidths.begin() + column);
    // A header picture belongs to its column: it goes with it and the later ones move down, so
    // a list rebuilt with other columns never shows a stale picture over a title.
    m_header->RemoveColumnImage(column);
    for (int later = column + 1; later <= GetColumnCount(); ++later) {
        // Runs upwards so that each target is already free: deleting column 1 of four moves 2 to
        // 1, then 3 to 2.
        if (m_header->HasColumnImage(later)) {
            m_header->SetColumnImage(later - 1, m_header->ColumnImage(later));
            m_header->RemoveColumnImage(later);
        }
    }
    // So does the sort arrow: it leaves with its column and moves down with the later ones.
    if (m_header->SortArrowColumn() == column)
        m_header->SetSortArrow(-1, true);
    else if (m_header->SortArrowColumn() > column)
        m_header->SetSortArrow(m_header->SortArrowColumn() - 1, m_header->SortArrowAscending());
    // Comes last, because the range check and the loop above count the columns through the model.
    m_model->RemoveColumnAt(column);
    return true;
}

// The index is not checked here, so callers must pass an existing column.
int CListCtrlCl::FittedWidth(int column) const
{
    return std::max(m_textFitWidths[static_cast<size_t>(column)], m_titleFitWidths[static_cast<size_t>(column)]);
}

// The two fitting modes also store their result, which the stretching of the last column later
// adds up. Fitting to the texts measures every row, so its cost grows with the list;
// WidenColumnToRows measures only chosen rows.
bool CListCtrlCl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    const QFontMetrics metrics(m_appearance.cellFont);
    int newWidth = width;
    if (width == -1) {
        int widest = 0;
        for (int row = 0; row < GetItemCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(m_model->Text(row, column)));
        newWidth = widest + 10;
        m_textFitWidths[static_cast<size_t>(column)] = newWidth;
    } else if (width == -2) {
        // Only the first 256 characters of the title are measured.
        newWidth = metrics.horizontalAdvance(GetColumnTitle(column).left(256)) + 10 + m_header->SortArrowRoom(column);
        m_titleFitWidths[static_cast<size_t>(column)] = newWidth;
    } else if (column == GetColumnCount() - 1) {
        // Uses the recorded fitted widths, not the current section sizes. With fitted widths of
        // 100, 150 and 80 in a viewport of 400, 70 pixels are left, so a requested 80 becomes 150.
        // Fits by -1 or -2 never reach this branch, so the last column is stretched only by a
        // plain width.
        int fitted = 0;
        for (int c = 0; c < GetColumnCount(); ++c)
            fitted += FittedWidth(c);
        const int client = viewport()->width();
        if (fitted < client)
            newWidth = width + (client - fitted);
    }
    // Negative widths other than -1 and -2 end up as 0.
    m_header->resizeSection(column, std::max(0, newWidth));
    return true;
}

void CListCtrlCl::WidenColumnToRows(int column, std::span<const int> rows)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    const QFontMetrics metrics(m_appearance.cellFont);
    int widest = 0;
    for (const int row : rows)
        widest = std::max(widest, metrics.horizontalAdvance(m_model->Text(row, column)));
    // Uses the same margin of 10 as the full fit. An empty span gives 10, so only a column
    // narrower than that would grow.
    const int needed = widest + 10;
    int& textFit = m_textFitWidths[static_cast<size_t>(column)];
    // The record only grows, because rows outside the span may hold wider texts than the ones
    // measured here.
    textFit = std::max(textFit, needed);
    if (needed > GetColumnWidth(column))
        m_header->resizeSection(column, needed);
}

int CListCtrlCl::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_header->sectionSize(column) : 0;
}

QString CListCtrlCl::GetColumnTitle(int column) const
{
    return column >= 0 && column < m_header->m_titles.size() ? m_header->m_titles.at(column) : QString();
}

// ---- rows ----

int CListCtrlCl::GetItemCount() const
{
    return m_model->RowCount();
}

int CListCtrlCl::InsertItem(int row, const QString& text)
{
    // The index the model returns is used from here on, since a row past the end is appended and
    // lands at a smaller number. A mark on row 3 moves to 4 for an insertion at 3 and stays for
    // one at 4.
    const int inserted = m_model->InsertRow(row, text);
    // The focus mark belongs to its row, as the row's other states do: it moves down with it.
    if (inserted >= 0 && m_appearance.dropHighlightRow >= inserted)
        ++m_appearance.dropHighlightRow;
    return inserted;
}

bool CListCtrlCl::SetItemText(int row, int column, const QString& text)
{
    return m_model->SetText(row, column, text);
}

QString CListCtrlCl::GetItemText(int row, int column) const
{
    return m_model->Text(row, column);
}

bool CListCtrlCl::DeleteItem(int row)
{
    // The item view would select the next row when the selected one goes; a list selects nothing
    // on its own, so the selection is put back as it was.
    const int selected = GetSelectedItem();
    // Silences the selection handler, so listeners do not hear of the row the view picks for a
    // moment during the removal.
    m_quietSelection = true;
    const bool removed = m_model->RemoveRow(row);
    // When another row was selected, the selection stays on it and nothing is cleared. Its number
    // may still change without a signal: with row 5 selected, deleting row 2 makes it row 4.
    if (removed && (selected < 0 || selected == row))
        selectionModel()->clearSelection();
    m_quietSelection = false;
    // Sent once the quiet phase is over, so listeners get a single -1 for the lost selection.
    if (removed && selected == row)
        emit selectedItemChanged(-1);
    // The focus mark goes with its row and moves up with the rows below; left behind it would
    // mark whatever row came to stand there later.
    if (removed && m_appearance.dropHighlightRow == row)
        m_appearance.dropHighlightRow = -1;
    else if (removed && m_appearance.dropHighlightRow > row)
        --m_appearance.dropHighlightRow;
    return removed;
}

bool CListCtrlCl::DeleteAllItems()
{
    // Reset with the rows, or the mark would appear on a row of the next filling.
    m_appearance.dropHighlightRow = -1;
    m_model->RemoveAllRows();
    return true;
}

// Emits no checkChanged; that signal comes from ToggleCheckByUser alone, so owners can set boxes
// in its handler without being called again.
bool CListCtrlCl::SetCheck(int row, bool checked)
{
    return m_model->SetCheck(row, checked ? 1 : 0);
}

bool CListCtrlCl::GetCheck(int row) const
{
    // Any model value other than 1 reads as unticked.
    return m_model->Check(row) == 1;
}

bool CListCtrlCl::SetItemData(int row, quintptr data)
{
    return m_model->SetItemData(row, data);
}

quintptr CListCtrlCl::GetItemData(int row) const
{
    return m_model->ItemData(row);
}

bool CListCtrlCl::SetItemTextColor(int row, int column, const QColor& colour)
{
    return m_model->SetCellTextColour(row, column, colour);
}

bool CListCtrlCl::SetRowTextColor(int row, const QColor& colour)
{
    return m_model->SetRowTextColour(row, colour);
}

void CListCtrlCl::SetItemImage(int row, int column, int normal, int selected)
{
    m_model->SetCellPictures(row, column, {normal, selected});
    m_model->SetText(row, column, QString());
}

bool CListCtrlCl::SetItemToolTip(int row, int column, const QString& tip)
{
    return m_model->SetCellToolTip(row, column, tip);
}

QString CListCtrlCl::GetItemToolTip(int row, int column) const
{
    return m_model->ToolTip(row, column);
}

// ---- selection and view ----

void CListCtrlCl::SetDropHighlight(int row)
{
    // The number is stored unchecked; InsertItem and DeleteItem then keep the mark on the same
    // row.
    m_appearance.dropHighlightRow = row;
    viewport()->update();
}

int CListCtrlCl::GetSelectedItem() const
{
    // Relies on the whole-row, single selection set in the constructor, so the first entry is the
    // only one.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CListCtrlCl::SetSelectedItem(int row)
{
    if (row < 0 || row >= GetItemCount()) {
        selectionModel()->clearSelection();
        return;
    }
    // A model index can only be used by the selection once Qt has been told of the row, which may
    // still be pending after an append.
    m_model->AnnouncePendingRows();
    const QModelIndex index = m_model->index(row, 0);
    // Moves the current cell together with the selection, so the arrow keys go on from this row.
    // The handler in the constructor reports the change as it does for a click.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool CListCtrlCl::EnsureVisible(int row)
{
    if (row < 0 || row >= GetItemCount())
        return false;
    m_model->AnnouncePendingRows();
    // Qt postpones the layout after rows are added; without running it now, scrollTo could work
    // with an outdated scroll range.
    executeDelayedItemsLayout();
    scrollTo(m_model->index(row, 0), QAbstractItemView::EnsureVisible);
    return true;
}

int CListCtrlCl::GetTopIndex() const
{
    return GetItemCount() == 0 ? 0 : verticalScrollBar()->value();
}

int CListCtrlCl::GetVisibleRowCount() const
{
    // The fraction is cut off, so half a row does not count: 570 free pixels with rows of 20 give
    // 28, not 28.5.
    const double free = height() - 19 * theCommonTool.GetDpiScale() - m_header->GetHeaderHeight();
    // A list lower than its header holds no rows rather than a negative number of them (the
    // count goes out as the page size of invoice queries).
    return std::max(0, static_cast<int>(free / GetRowHeight()));
}

QRect CListCtrlCl::GetSubItemRect(int row, int column) const
{
    if (row < 0 || row >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return {};
    m_model->AnnouncePendingRows();
    return visualRect(m_model->index(row, column));
}

int CListCtrlCl::SubItemHitTest(const QPoint& point, int* column) const
{
    m_model->AnnouncePendingRows();
    const QModelIndex index = indexAt(point);
    if (column)
        *column = index.isValid() ? index.column() : -1;
    return index.isValid() ? index.row() : -1;
}

void CListCtrlCl::SetRedraw(bool redraw)
{
    // Calls are not counted: one SetRedraw(true) ends the suspension however often it was asked
    // for, and FlipAllChecks makes that call at its end.
    setUpdatesEnabled(redraw);
}

bool CListCtrlCl::EnableWindow(bool enable)
{
    // Read before the change. Qt also reports a list as disabled while its parent is.
    const bool wasDisabled = !isEnabled();
    m_header->SetEnabled(enable);
    setEnabled(enable);
    return wasDisabled;
}

// ---- events ----

bool CListCtrlCl::IsRowOnScreen(int row) const
{
    // From the scroll position rather than the header's section positions: those are recounted
    // lazily after every inserted row, and asking for them while a screen fills the list would
    // make filling quadratic.
    const int top = GetTopIndex();
    // Errs on the wide side to include a partly shown last row: a viewport of 400 with rows of 20
    // gives 21, so with row 10 on top, rows 10 to 31 count as shown.
    const int shown = viewport()->height() / std::max(1, GetRowHeight()) + 1;
    return row >= top && row <= top + shown;
}

void CListCtrlCl::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&)
{
    // Nothing needs drawing now, as showing the list or enabling updates repaints it anyway.
    if (!isVisible() || !updatesEnabled())
        return;
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (IsRowOnScreen(row)) {
            // With row 10 on top and rows of 20, row 12 starts at (12 - 10) * 20 = 40.
            const int top = (row - GetTopIndex()) * GetRowHeight();
            viewport()->update(QRect(0, top, viewport()->width(), GetRowHeight()));
        }
    }
}

void CListCtrlCl::ToggleCheckByUser(int row)
{
    // The new state is stored before the signal goes out, so a handler calling GetCheck or
    // SetHeaderCheckFromRows already sees it.
    const bool checked = !GetCheck(row);
    SetCheck(row, checked);
    emit checkChanged(row, checked);
}

void CListCtrlCl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    int column = -1;
    // Taken before the base class handles the press, which can change the selection and scroll;
    // the signals below report the cell that was under the pointer.
    const int row = SubItemHitTest(point, &column);
    if (event->button() == Qt::LeftButton && row >= 0 && column == 0 && m_appearance.checkBoxes
        && ReportListDelegate::CheckBoxRect(GetSubItemRect(row, 0)).contains(point)) {
        // Runs ahead of the base class, so checkChanged arrives before any selectedItemChanged and
        // before itemClicked.
        ToggleCheckByUser(row);
    }
    QTableView::mousePressEvent(event);
    // A left click on the empty area emits nothing, while a right click there is reported with row
    // and column -1.
    if (row >= 0 && event->button() == Qt::LeftButton)
        emit itemClicked(row, column);
    else if (event->button() == Qt::RightButton)
        emit itemRightClicked(row, column);
}

void CListCtrlCl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    int column = -1;
    const int row = SubItemHitTest(event->position().toPoint(), &column);
    // A double click below the last row is reported too, with -1 for both, so handlers must test
    // the row.
    emit itemDoubleClicked(row, column);
}

void CListCtrlCl::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && m_appearance.checkBoxes) {
        const int row = GetSelectedItem();
        if (row >= 0)
            ToggleCheckByUser(row);
        // With check boxes on, the key is used up even when no row is selected, so the table's own
        // handling of the space bar does not run.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool CListCtrlCl::viewportEvent(QEvent* event)
{
    // A paint right after rows were appended (a grab, a synchronous repaint) shows them too.
    if (event->type() == QEvent::Paint)
        m_model->AnnouncePendingRows();
    return QTableView::viewportEvent(event);
}

void CListCtrlCl::scrollContentsBy(int dx, int dy)
{
    // The base class goes first, so the column positions asked for below are those after the
    // scroll.
    QTableView::scrollContentsBy(dx, dy);
    if (dx == 0 || !updatesEnabled())
        return;
    // The picture moved along holds the cell the edge cut before, its "…" now inside the list, and
    // the cell the edge cuts now, drawn whole before.
    const int edge = viewport()->width() - 1;
    // A pixel that stood at the edge is now at edge + dx: in a viewport 400 wide, dx = -30 moves
    // it from 399 to 369.
    RedrawColumnAt(edge + dx);
    RedrawColumnAt(edge);
}

void CListCtrlCl::RedrawColumnAt(int x)
{
    const int column = m_header->logicalIndexAt(x);
    // The header answers -1 where no column lies under the point, as to the right of the last one.
    if (column < 0)
        return;
    viewport()->update(QRect(columnViewportPosition(column), 0, columnWidth(column), viewport()->height()));
}

void CListCtrlCl::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // The selected row and the marked one look different with and without the focus, so the rows
    // are drawn again on both focus changes.
    viewport()->update();
}

void CListCtrlCl::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}
