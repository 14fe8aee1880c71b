#include "uikit/CHeaderCtrlCl.h"

#include "uikit/CellFont.h"
#include "uikit/CheckBoxFrame.h"
#include "uikit/PictureFit.h"
#include "uikit/ProgramResource.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(0);
    // Every paint covers the whole header, so it need not be known as opaque; a header that is not
    // is drawn whole again when the rows scroll it sideways, where an opaque one would only move
    // its old picture, which an X server may still show from before the columns changed (titles
    // over the wrong columns after a result that needs no sideways scrolling).
    viewport()->setAutoFillBackground(false);
}

void CHeaderCtrlCl::SetEnabled(bool enable)
{
    m_enabled = enable;
    Repaint();
}

void CHeaderCtrlCl::SetFontSize(int height, int width)
{
    m_fontHeight = height;
    m_fontWidth = width;
    Repaint();
}

void CHeaderCtrlCl::SetBkColor(int red, int green, int blue, int step)
{
    m_startColour = QColor(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
    m_step = step;
    Repaint();
}

void CHeaderCtrlCl::SetHeight(float height)
{
    m_height = height;
    updateGeometry();
    Repaint();
}

void CHeaderCtrlCl::SetColumnImage(int column, int pictureNumber)
{
    m_columnImages.insert(column, pictureNumber);
}

void CHeaderCtrlCl::RemoveColumnImage(int column)
{
    m_columnImages.remove(column);
}

void CHeaderCtrlCl::AddImage(unsigned resourceId, const QString& resourceType)
{
    // Premultiplied, as the cells blend them.
    m_pictures.push_back(uikit::LoadResourceImage(resourceId, resourceType)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

QFont CHeaderCtrlCl::TitleFont() const
{
    return uikit::MakeCellFont(m_fontHeight, m_fontWidth);
}

QSize CHeaderCtrlCl::sizeHint() const
{
    return QSize(length(), GetHeaderHeight());
}

void CHeaderCtrlCl::Repaint()
{
    viewport()->update();
}

void CHeaderCtrlCl::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    painter.fillRect(event->rect(), Qt::white);
    const int first = visualIndexAt(event->rect().left());
    int last = visualIndexAt(event->rect().right());
    if (first < 0)
        return;
    if (last < 0)
        last = count() - 1;
    for (int visual = first; visual <= last; ++visual) {
        const int logical = logicalIndex(visual);
        if (logical < 0 || isSectionHidden(logical))
            continue;
        const QRect rect(sectionViewportPosition(logical), 0, sectionSize(logical), viewport()->height());
        painter.save();
        PaintItem(painter, logical, rect);
        painter.restore();
    }
}

void CHeaderCtrlCl::SetSortArrow(int column, bool ascending)
{
    if (column == m_sortColumn && ascending == m_sortAscending)
        return;
    m_sortColumn = column;
    m_sortAscending = ascending;
    viewport()->update();
}

int CHeaderCtrlCl::SortArrowRoom(int column) const
{
    // The arrow is as wide as the title's font is high, half of it the arrow and the rest air.
    return column >= 0 && column == m_sortColumn ? std::max(8, QFontMetrics(TitleFont()).height()) : 0;
}

void CHeaderCtrlCl::PaintSortArrow(QPainter& painter, QRect rect) const
{
    const int room = SortArrowRoom(m_sortColumn);
    const double width = room / 2.0;
    const double height = width / 2.0 + 1;
    const QPointF centre(rect.right() + 1 - room / 2.0, rect.center().y() + 0.5);
    const double tip = m_sortAscending ? -height / 2 : height / 2;
    const QPointF arrow[3] = {{centre.x() - width / 2, centre.y() - tip},
                              {centre.x() + width / 2, centre.y() - tip},
                              {centre.x(), centre.y() + tip}};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_textColour);
    painter.drawPolygon(arrow, 3);
    painter.restore();
}

void CHeaderCtrlCl::PaintItem(QPainter& painter, int logicalIndex, QRect rect) const
{
    // The first pixel column of every item stays white and separates the columns.
    int red = m_enabled ? m_startColour.red() : m_disabledStartColour.red();
    int green = m_enabled ? m_startColour.green() : m_disabledStartColour.green();
    int blue = m_enabled ? m_startColour.blue() : m_disabledStartColour.blue();
    const int step = m_enabled ? m_step : m_disabledStep;
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    for (int y = rect.top(); y <= bottom; ++y) {
        painter.fillRect(QRect(rect.left() + 1, y, right - rect.left() - 1, 1), QColor(red, green, blue));
        red = std::max(0, red - step);
        green = std::max(0, green - step);
        blue = std::max(0, blue - step);
    }

    // The arrow keeps its room at the column's right end; the title is placed in the rest.
    if (logicalIndex == m_sortColumn) {
        PaintSortArrow(painter, rect);
        rect.setRight(rect.right() - SortArrowRoom(logicalIndex));
    }

    if (logicalIndex == 0 && m_checkBoxShown) {
        const int fifth = rect.height() / 5;
        rect.adjust(0, fifth, 0, -fifth);
        uikit::DrawCheckBoxFrame(painter, rect, m_checked, this);
    }

    const QChar code = logicalIndex < m_alignCodes.size() ? m_alignCodes.at(logicalIndex) : QChar(u'1');
    Qt::Alignment alignment = Qt::AlignHCenter;
    if (code == u'0') {
        alignment = Qt::AlignLeft;
    } else if (code == u'2') {
        alignment = Qt::AlignRight;
        rect.setRight(rect.right() - 3);
    }

    if (m_imageMode && m_columnImages.contains(logicalIndex)) {
        const int number = m_columnImages.value(logicalIndex);
        if (number >= 1 && number <= PictureCount()) {
            const QImage& picture = m_pictures[static_cast<size_t>(number - 1)];
            if (!picture.isNull()) {
                const QRect box = uikit::FitPictureIntoRect(rect, picture.size());
                if (box.width() > 0) {
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    painter.drawImage(box, picture);
                    return;
                }
            }
        }
    }

    const QFont font = TitleFont();
    painter.setFont(font);
    painter.setPen(m_textColour);
    const QFontMetrics metrics(font);
    rect.translate(1, (rect.height() - metrics.height()) / 2);
    // A title wider than its column, or than what the header shows of it at the list's edge, is
    // cut with the mark, never clipped as if it were whole: at the edge a title of any alignment
    // is placed in what is in sight of its column.
    if (rect.right() >= viewport()->width())
        rect.setRight(viewport()->width() - 1);
    const QString title = logicalIndex < m_titles.size() ? m_titles.at(logicalIndex) : QString();
    const QString shown = metrics.elidedText(title, Qt::ElideRight, std::max(0, rect.width() - 1));
    // Less room than the mark alone takes shows no title at all.
    if (metrics.horizontalAdvance(shown) > rect.width())
        return;
    painter.drawText(rect, static_cast<int>(alignment | Qt::AlignTop), shown);
}
