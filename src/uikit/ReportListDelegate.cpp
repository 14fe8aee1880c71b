#include "uikit/ReportListDelegate.h"

#include "uikit/CheckBoxFrame.h"
#include "uikit/PictureFit.h"
#include "uikit/ReportListAppearance.h"
#include "uikit/ReportListModel.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include <algorithm>

ReportListDelegate::ReportListDelegate(const ReportListModel& model, const ReportListAppearance& appearance,
                                       QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_appearance(appearance)
{
}

QRect ReportListDelegate::CheckBoxRect(const QRect& cell)
{
    const int fifth = cell.height() / 5;
    return uikit::CheckBoxSquare(cell.adjusted(0, fifth, 0, -fifth));
}

bool ReportListDelegate::IsShownSelected(const QStyleOptionViewItem& option, int row) const
{
    const bool focused = option.widget && option.widget->hasFocus();
    if (row == m_appearance.dropHighlightRow && !focused)
        return true;
    if (!(option.state & QStyle::State_Selected))
        return false;
    return m_appearance.showSelectionAlways || focused;
}

void ReportListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const int column = index.column();
    const QRect cell = option.rect;
    const bool selected = IsShownSelected(option, row);

    QColor textColour(Qt::black);
    QColor fill;
    if (selected) {
        fill = option.palette.color(QPalette::Active, QPalette::Highlight);
        textColour = option.palette.color(QPalette::Active, QPalette::HighlightedText);
    } else {
        // The list's own background, also while it is disabled (only the header turns grey).
        fill = row % 2 == 0 ? EvenRowColour() : option.palette.color(QPalette::Active, QPalette::Base);
        if (const auto colour = m_model.TextColour(row, column))
            textColour = *colour;
    }
    if (m_appearance.gridLines) {
        // Grid lines on the cell's right and bottom edge: two fills cost far less than two lines.
        painter->fillRect(cell, GridColour());
        painter->fillRect(cell.adjusted(0, 0, -1, -1), fill);
    } else {
        painter->fillRect(cell, fill);
    }

    if (column == 0 && m_appearance.checkBoxes) {
        const int state = m_model.Check(row);
        if (state == 0 || state == 1)
            uikit::DrawCheckBoxFrame(*painter, CheckBoxRect(cell), state == 1, option.widget);
    }

    if (m_appearance.imageMode == 1 && PaintPicture(*painter, cell, row, column, selected))
        return;

    QString text = m_model.Text(row, column);
    if (text.isEmpty())
        return;
    // The painter is shared by every cell of one paint: font and pen are only set when they
    // differ, and the clip is replaced rather than saved and restored, which keeps a full page
    // of cells well inside one frame.
    if (painter->font() != m_appearance.cellFont)
        painter->setFont(m_appearance.cellFont);
    if (painter->pen().color() != textColour || painter->pen().style() != Qt::SolidLine)
        painter->setPen(textColour);
    const QRect textRect = cell.translated(1, (cell.height() - m_appearance.cellCharHeight) / 2);
    const bool hadClip = painter->hasClipping();
    const QRegion previousClip = hadClip ? painter->clipRegion() : QRegion();
    painter->setClipRect(cell, hadClip ? Qt::IntersectClip : Qt::ReplaceClip);
    if (text.contains(QChar(u'\n'))) {
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop, text);
    } else {
        // A text wider than its column, or than what the list shows of it (a column at the list's
        // edge, or under its bar up and down), is cut with the mark, never clipped as if it were
        // whole.
        const QFontMetrics& metrics = m_appearance.cellMetrics;
        const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
        const int shownRight = view ? std::min(cell.right(), view->viewport()->width() - 1) : cell.right();
        const int room = shownRight - cell.left();
        // Measured only where its widest glyphs could run past the column: painting the rows
        // shapes each text once more where it is.
        if (text.size() * metrics.maxWidth() > room - kTextAir && !TextFitsRoom(metrics.horizontalAdvance(text), room))
            text = metrics.elidedText(text, Qt::ElideRight, std::max(0, room - kTextAir));
        painter->drawText(QPoint(textRect.left(), textRect.top() + m_appearance.cellAscent), text);
    }
    if (hadClip)
        painter->setClipRegion(previousClip);
    else
        painter->setClipping(false);
}

bool ReportListDelegate::PaintPicture(QPainter& painter, const QRect& cell, int row, int column, bool selected) const
{
    const auto pictures = m_model.Pictures(row, column);
    if (!pictures)
        return false;
    const int number = selected ? pictures->selected : pictures->normal;
    if (number < 1 || number > static_cast<int>(m_appearance.pictures.size()))
        return false;
    const QImage& picture = m_appearance.pictures[static_cast<size_t>(number - 1)];
    if (picture.isNull())
        return false;
    const QRect box = uikit::FitPictureIntoRect(cell, picture.size());
    if (box.width() <= 0)
        return false;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, picture);
    painter.restore();
    return true;
}

QSize ReportListDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // The text starts one pixel into its cell.
    const QString text = index.isValid() ? m_model.Text(index.row(), index.column()) : QString();
    const int width = text.isEmpty() ? 0 : 1 + QFontMetrics(m_appearance.cellFont).horizontalAdvance(text);
    return QSize(width, m_appearance.cellCharHeight);
}
