#include "uikit/WholeNamesTree.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

namespace uikit {

void ShowNamesWhole(QTreeView* tree)
{
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::Interactive);
    // The column is measured again once the names, icons or fonts stopped changing: the header's
    // own fitting to contents misses items whose icon or font is set after they were added.
    auto* fit = new QTimer(tree);
    fit->setSingleShot(true);
    fit->setInterval(0);
    QObject::connect(fit, &QTimer::timeout, tree, [tree] { tree->resizeColumnToContents(0); });
    auto refit = [fit] { fit->start(); };
    const QAbstractItemModel* model = tree->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fit, refit);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, fit, refit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fit, refit);
    QObject::connect(model, &QAbstractItemModel::modelReset, fit, refit);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, fit, refit);
    QObject::connect(tree, &QTreeView::expanded, fit, refit);
    QObject::connect(tree, &QTreeView::collapsed, fit, refit);
}

}  // namespace uikit
