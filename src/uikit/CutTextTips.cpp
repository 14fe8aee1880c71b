/*
 * Watches a view's viewport for tip events and shows an item's full text when it is cut. The
 * event's position is in viewport coordinates, as indexAt expects, and the filter belongs to the
 * view. Events it does not answer go on to the view, whose own tips still work.
 */
#include "uikit/CutTextTips.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>

namespace uikit {
namespace {

class CutTextTipFilter : public QObject
{
public:
    explicit CutTextTipFilter(QAbstractItemView* view)
        : QObject(view)
        , m_view(view)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid() || !IsTextCut(*m_view, index))
            return false;
        // Passing the item's rectangle makes the tip vanish once the pointer leaves it.
        QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(), m_view->viewport(),
                           m_view->visualRect(index));
        return true;
    }

private:
    QAbstractItemView* m_view;
};

}  // namespace

bool IsTextCut(const QAbstractItemView& view, const QModelIndex& index)
{
    if (index.data(Qt::DisplayRole).toString().isEmpty())
        return false;
    const QRect item = view.visualRect(index);
    // A text starting at 10 and needing 100 pixels ends at 109, so a column ending at 89, or a
    // viewport 90 wide, cuts it.
    const int shownRight = std::min(item.right(), view.viewport()->width() - 1);
    return item.left() + view.sizeHintForIndex(index).width() - 1 > shownRight;
}

void TipCutTexts(QAbstractItemView* view)
{
    view->viewport()->installEventFilter(new CutTextTipFilter(view));
}

}  // namespace uikit
