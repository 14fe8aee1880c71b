/*
 * Draws combo entries and reports their size. PaintEntry does all the drawing from plain values;
 * paint only fills them in from the model's roles and the style option. EntryHeight and BoxRect
 * derive from the same font metrics, so the size hint and the painted entry agree.
 */
#include "uikit/CheckComboItemDelegate.h"

#include "uikit/CheckBoxFrame.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

int CheckComboItemDelegate::EntryHeight(const QFont& font)
{
    const QFontMetrics metrics(font);
    return metrics.height() + metrics.leading() + 2;
}

QRect CheckComboItemDelegate::BoxRect(const QRect& entry, const QFont& font)
{
    const QFontMetrics metrics(font);
    // With a character height of 14 and no leading the box area is 20 wide and the entry 16 high;
    // less a pixel above and below, that leaves room for a check box of 14, centred in the 20.
    const int width = metrics.height() + metrics.leading() + 6;
    return QRect(entry.left(), entry.top() + 1, width, std::max(0, entry.height() - 2));
}

void CheckComboItemDelegate::PaintEntry(QPainter& painter, const QRect& entry, const QString& text, bool withBox,
                                        bool checked, bool selected, bool focused, const QPalette& palette,
                                        const QFont& font, const QWidget* widget)
{
    QRect textRect = entry;
    if (withBox) {
        const QRect box = BoxRect(entry, font);
        // The ground behind the box stays in the base colour even when selected; the highlight
        // covers only the text part.
        painter.fillRect(box, palette.color(QPalette::Base));
        uikit::DrawCheckBoxFrame(painter, box, checked, widget);
        // setLeft keeps the right edge, so the text area shrinks to begin at the first pixel after
        // the box.
        textRect.setLeft(box.left() + box.width());
    }
    const QColor background = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
    const QColor foreground = selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
    painter.fillRect(textRect, background);
    // Font and pen are put back afterwards, as the painter belongs to the caller and is used for
    // further entries.
    painter.save();
    painter.setFont(font);
    painter.setPen(foreground);
    // The leading blank is added before eliding, so its width counts towards the limit.
    const QString shown = QFontMetrics(font).elidedText(QStringLiteral(" ") + text, Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter.restore();
    // The focus rectangle is drawn by the widget's style, so it needs a widget as well as a
    // selected, focused entry.
    if (selected && focused && widget) {
        QStyleOptionFocusRect focus;
        focus.initFrom(widget);
        focus.rect = textRect;
        focus.backgroundColor = background;
        widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, widget);
    }
}

void CheckComboItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    // Any non-zero number in UserRole means checked; an entry without that data reads as 0,
    // unchecked.
    const bool checked = index.data(Qt::UserRole).toLongLong() != 0;
    const bool selected = option.state & QStyle::State_Selected;
    const bool focused = option.state & QStyle::State_HasFocus;
    PaintEntry(*painter, option.rect, index.data(Qt::DisplayRole).toString(), true, checked, selected, focused,
               option.palette, option.font, option.widget);
}

QSize CheckComboItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    // The box width depends on the font alone, so an empty rectangle serves as the entry.
    return QSize(BoxRect(QRect(), option.font).width() + metrics.horizontalAdvance(QStringLiteral(" ")
                                                                                   + index.data().toString()),
                 EntryHeight(option.font));
}
