#pragma once
// The report list of the invoice, bill, user and company screens: a table of rows drawn by the
// list itself (light-blue and plain rows in turn, per-row and per-cell text colours, a check box
// per row, small pictures in cells, a fixed "宋体" cell font and a settable row height) under the
// gradient header CHeaderCtrlCl.
//
// A screen sets it up in this order: SetExtendedStyle, the header height and font, the row height
// and the cell font (sizes already multiplied by the display scale), DeleteColumn until none is
// left, InsertColumn for columns 0, 1, 2 …, then InsertItem / SetItemText / SetCheck per row and
// the colours and pictures of rows that exist.
//
// A cell whose text is wider than its column, or reaches past the list's edge, shows the text
// whole in a tip on hover, unless the screen gave the cell a tip of its own (SetItemToolTip).
//
// The select-all box in the header is the owner's: the list never changes it on its own. The
// owner reacts to columnClicked(0) (FlipAllChecks) and keeps the box in line with its rows
// (SetHeaderCheckFromRows).

#include "uikit/ReportListAppearance.h"

#include <QColor>
#include <QTableView>

#include <span>
#include <vector>

class CHeaderCtrlCl;
class ReportListDelegate;
class ReportListModel;

class CListCtrlCl : public QTableView {
    Q_OBJECT
public:
    // Extended style bits as the screens pass them (0x35, 0x31, 0x21).
    static constexpr quint32 kGridLines = 0x01;
    static constexpr quint32 kCheckBoxes = 0x04;
    static constexpr quint32 kHeaderDragDrop = 0x10;
    static constexpr quint32 kFullRowSelect = 0x20;

    explicit CListCtrlCl(QWidget* parent = nullptr);
    ~CListCtrlCl() override;

    // ---- set-up ----
    // Replaces the whole extended style; the header shows its select-all box exactly when check
    // boxes are on. Returns the previous style.
    quint32 SetExtendedStyle(quint32 style);
    quint32 GetExtendedStyle() const { return m_extendedStyle; }
    // The selection stays visible while the list does not have the focus.
    void SetShowSelectionAlways(bool always);
    void ShowHeaderCheckBox(bool show);
    void SetHeaderCheck(bool checked);
    bool GetHeaderCheck() const;
    // Ticks the header box when the list has rows and every one is ticked, else clears it.
    void SetHeaderCheckFromRows();
    // Flips the header box and gives every row its new state, with redrawing suspended
    // meanwhile. Returns the new state.
    bool FlipAllChecks();
    // Cell font height and width in pixels (width 0: the face's natural width); no repaint.
    void SetFontSize(int height, int width);
    // 0 or less leaves the row height to the cell font's own measure.
    void SetRowHeight(int height);
    void SetHeaderFontSize(int height, int width);
    void SetHeaderHeight(float height);
    void SetHeaderBkColor(int red, int green, int blue, int step);
    // 1 draws cell pictures; the header draws its pictures for any value but 0.
    void SetImageMode(int mode);
    // Appends the resource's picture to the list's pictures and to the header's (numbered from 1).
    void AddImage(unsigned resourceId, const QString& resourceType);
    CHeaderCtrlCl* GetHeaderCtrl() const { return m_header; }

    // ---- columns ----
    // Alignment codes as the screens pass them.
    static constexpr int kFormatLeft = 0;
    static constexpr int kFormatRight = 1;
    static constexpr int kFormatCenter = 2;
    // Returns the new column's index, -1 for a negative index. An index past the last column
    // appends.
    int InsertColumn(int column, const QString& title, int format = kFormatLeft, int width = -1, int subItem = -1);
    // A column whose header shows the picture of that number instead of its title.
    int InsertImageColumn(int column, int pictureNumber, int width);
    // headerPictureOnly: drop only the header picture of that index. Otherwise the column goes
    // with its title, widths, cell texts and pictures, and its header picture.
    bool DeleteColumn(int column, bool headerPictureOnly = false);
    // -1: the widest cell text + 10; -2: the title + 10 (both in the cell font) and the room of
    // the header's sort arrow where the column carries it. Any other width is set as given,
    // except that the last column is stretched to the right edge when the fitted widths of all
    // columns leave room.
    virtual bool SetColumnWidth(int column, int width);
    // Widens the column, never narrowing it, so that the texts of the given rows fit it as
    // SetColumnWidth(column, -1) fits every row's: a few rewritten rows are measured, not all.
    void WidenColumnToRows(int column, std::span<const int> rows);
    // The larger of the widths the column was last fitted to its texts and to its title with
    // SetColumnWidth(column, -1 / -2) (0 for neither).
    int FittedWidth(int column) const;
    int GetColumnWidth(int column) const;
    QString GetColumnTitle(int column) const;
    int GetColumnCount() const;

    // ---- rows ----
    int GetItemCount() const;
    // Returns the new row's index (a row past the end is appended), -1 on failure.
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    bool DeleteItem(int row);
    // Removes every row together with their colours and pictures.
    virtual bool DeleteAllItems();
    bool SetCheck(int row, bool checked = true);
    bool GetCheck(int row) const;
    bool SetItemData(int row, quintptr data);
    quintptr GetItemData(int row) const;
    // False for a row or column out of range (nothing stored); no repaint.
    bool SetItemTextColor(int row, int column, const QColor& colour);
    bool SetRowTextColor(int row, const QColor& colour);
    // The cell shows the picture of number `normal`, or `selected` while its row is shown
    // selected, in place of its text (which becomes "").
    void SetItemImage(int row, int column, int normal, int selected);
    // The tip shown while the pointer rests on the cell; an empty text removes it.
    bool SetItemToolTip(int row, int column, const QString& tip);
    QString GetItemToolTip(int row, int column) const;

    // ---- selection and view ----
    // -1 when no row is selected.
    int GetSelectedItem() const;
    // -1 clears the selection.
    void SetSelectedItem(int row);
    // The row painted like a selected one while the list lacks the focus (a list that lost the
    // focus keeps showing where it was); -1 marks none.
    void SetDropHighlight(int row);
    int GetDropHighlight() const { return m_appearance.dropHighlightRow; }
    bool EnsureVisible(int row);
    int GetTopIndex() const;
    // Whole rows that fit below the header (counting from the window's full height).
    int GetVisibleRowCount() const;
    int GetRowHeight() const;
    // The cell's rectangle in viewport coordinates; empty for a cell out of range.
    QRect GetSubItemRect(int row, int column) const;
    // The row under a viewport point (-1 for none), and its column.
    int SubItemHitTest(const QPoint& point, int* column = nullptr) const;
    void SetRedraw(bool redraw);
    // Enables or disables the list and greys its header; returns whether it was disabled.
    virtual bool EnableWindow(bool enable);

    // Read by tests and by the painter.
    const ReportListAppearance& Appearance() const { return m_appearance; }

signals:
    void columnClicked(int column);
    void itemClicked(int row, int column);
    void itemDoubleClicked(int row, int column);
    void itemRightClicked(int row, int column);
    void selectedItemChanged(int row);
    // The user ticked or cleared a row's box.
    void checkChanged(int row, bool checked);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    bool viewportEvent(QEvent* event) override;
    // A sideways scroll moves the rows' picture: the cells the list's edge cut before and those it
    // cuts now are drawn again, so the mark stands where the edge is.
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ApplyRowHeight();
    void ApplyCellFont();
    int NaturalRowHeight() const;
    bool IsRowOnScreen(int row) const;
    void ToggleCheckByUser(int row);
    // Draws again the column under that viewport column of pixels, from top to bottom.
    void RedrawColumnAt(int x);
    QString ZeroTitleForWidth(int width) const;

    ReportListModel* m_model = nullptr;
    CHeaderCtrlCl* m_header = nullptr;
    ReportListDelegate* m_delegate = nullptr;
    ReportListAppearance m_appearance;
    quint32 m_extendedStyle = 0;
    bool m_quietSelection = false;
    int m_fontHeight = 12;
    int m_fontWidth = 0;
    int m_rowHeight = 20;
    // Per column: the width given at insertion, replaced by sizing the column to its widest
    // text (-1) or to its title (-2).
    std::vector<int> m_textFitWidths;
    std::vector<int> m_titleFitWidths;
};
