#include "uikit/WholeNamesTree.h"

#include "uikit/CutTextTips.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <utility>
#include <vector>

namespace uikit {

void ElideNamesWithTips(QTreeView* tree)
{
    // A column as wide as the tree: a column grown past the tree's edge (scrolled sideways) cut
    // its names there without a mark, and names alike in their first characters looked the same.
    tree->header()->setStretchLastSection(true);
    tree->header()->setSectionResizeMode(QHeaderView::Stretch);
    // Cut in the middle: names of one month differ at their ends ("…费用报销", "…费用报销（2）").
    tree->setTextElideMode(Qt::ElideMiddle);
    // The pane asks for its width again once the names, icons or fonts stopped changing, each
    // item measured as it is then drawn.
    auto* fit = new QTimer(tree);
    fit->setSingleShot(true);
    fit->setInterval(0);
    QObject::connect(fit, &QTimer::timeout, tree, [tree] { tree->updateGeometry(); });
    auto refit = [fit] { fit->start(); };
    const QAbstractItemModel* model = tree->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fit, refit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, fit, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fit, refit);
    QObject::connect(model, &QAbstractItemModel::modelReset, fit, refit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, fit, refit);
    QObject::connect(tree, &QTreeView::expanded, fit, refit);
    QObject::connect(tree, &QTreeView::collapsed, fit, refit);
    TipCutTexts(tree);
}

int NamesWidth(const QTreeView& tree, int depth)
{
    const QAbstractItemModel* model = tree.model();
    if (!model)
        return 0;
    const int rootIndent = tree.rootIsDecorated() ? 1 : 0;
    int widest = 0;
    // The items still to visit below: (parent index, the level of its children).
    std::vector<std::pair<QModelIndex, int>> parents{{tree.rootIndex(), 0}};
    while (!parents.empty()) {
        const auto [parent, level] = parents.back();
        parents.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            widest = std::max(widest, tree.indentation() * (level + rootIndent) + tree.sizeHintForIndex(index).width());
            if (level < depth && model->hasChildren(index))
                parents.emplace_back(index, level + 1);
        }
    }
    if (widest == 0)
        return 0;
    return widest + 2 * tree.frameWidth() + tree.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
}

int LeastNamesWidth(const QTreeView& tree, int depth, int characters)
{
    const QStyle* style = tree.style();
    const int rootIndent = tree.rootIsDecorated() ? 1 : 0;
    const int icon = tree.iconSize().isValid() ? tree.iconSize().width() : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree);
    // The item view's margins around the icon and the text.
    const int margin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
    const int text = tree.fontMetrics().horizontalAdvance(QString(characters, QChar(0x4E2D)));
    return tree.indentation() * (depth + rootIndent) + 2 * margin + icon + text + 2 * tree.frameWidth() +
           style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &tree);
}

int PaneWidthForNames(const QTreeView& tree, int depth, int given, int most)
{
    return std::max(given, std::min(NamesWidth(tree, depth), most));
}

}  // namespace uikit
