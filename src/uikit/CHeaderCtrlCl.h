#pragma once
// The header of the report list CListCtrlCl: every column title on a vertical colour gradient
// that darkens downwards, a select-all check box over column 0 when the list asks for one, and,
// in image mode, a picture in place of a column's title, and a white arrow at the right end of
// the column the list is sorted by. Every setting reaches it through the list; the list also
// writes the titles, alignment codes, check-box flags and image mode.

#include <QColor>
#include <QHeaderView>
#include <QImage>
#include <QMap>
#include <QStringList>

#include <vector>

class CHeaderCtrlCl : public QHeaderView {
    Q_OBJECT
public:
    explicit CHeaderCtrlCl(QWidget* parent = nullptr);

    void SetEnabled(bool enable);
    void SetFontSize(int height, int width);
    void SetBkColor(int red, int green, int blue, int step);
    void SetHeight(float height);
    // The height truncated to whole pixels.
    int GetHeaderHeight() const { return static_cast<int>(m_height); }
    // One picture per column index; a new one replaces the old.
    void SetColumnImage(int column, int pictureNumber);
    void RemoveColumnImage(int column);
    // Appends the resource's picture (also when it cannot be loaded: numbering stays aligned
    // with the list's picture table, and an empty picture is never drawn).
    void AddImage(unsigned resourceId, const QString& resourceType);
    // The column whose title carries the sort arrow (-1: none), pointing up when the order is
    // ascending, down when descending.
    void SetSortArrow(int column, bool ascending);
    int SortArrowColumn() const { return m_sortColumn; }
    bool SortArrowAscending() const { return m_sortAscending; }
    // The width the arrow takes at the right end of the column (0 where it shows none).
    int SortArrowRoom(int column) const;

    // Written by the list.
    QStringList m_titles;
    // One character per column insertion since the list was made, after a leading "1": "0" left,
    // "1" centre, "2" right. Item i takes the character at position i; the codes never shrink.
    QString m_alignCodes = QStringLiteral("1");
    bool m_checked = false;
    bool m_checkBoxShown = false;
    bool m_imageMode = false;

    // Read by the list and by tests.
    QFont TitleFont() const;
    bool HasColumnImage(int column) const { return m_columnImages.contains(column); }
    int ColumnImage(int column) const { return m_columnImages.value(column, 0); }
    int PictureCount() const { return static_cast<int>(m_pictures.size()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintItem(QPainter& painter, int logicalIndex, QRect rect) const;
    void PaintSortArrow(QPainter& painter, QRect rect) const;
    void Repaint();

    QColor m_startColour{18, 150, 220};
    int m_step = 3;
    const QColor m_disabledStartColour{200, 200, 200};
    const int m_disabledStep = 3;
    bool m_enabled = true;
    float m_height = 20.0f;
    int m_fontHeight = 12;
    int m_fontWidth = 0;
    const QColor m_textColour{255, 255, 255};
    QMap<int, int> m_columnImages;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    std::vector<QImage> m_pictures;
};
