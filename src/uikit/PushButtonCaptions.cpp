/*
 * Widens and heightens a planned button size in one pass over the row, asking each button's own
 * style how much room its text gets.
 */
#include "uikit/PushButtonCaptions.h"

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace uikit {

QSize SizeForCaptions(const std::vector<const QPushButton*>& row, QSize planned, QSize room)
{
    for (const QPushButton* button : row) {
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()) + room;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.rect = QRect(QPoint(0, 0), planned);
        const QRect face = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // Only the shortfall is added: text 90 wide on a face of 80 adds 10, and later buttons are
        // measured with that included.
        planned += QSize(std::max(0, text.width() - face.width()), std::max(0, text.height() - face.height()));
    }
    return planned;
}

}  // namespace uikit
