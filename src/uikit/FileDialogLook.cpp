#include "uikit/FileDialogLook.h"

#include "foundation/CCommonTool.h"
#include "uikit/ChineseQtTexts.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QTreeView>

namespace uikit {
namespace {

// The columns of Qt's file list.
enum Column { NameColumn = 0, SizeColumn = 1, KindColumn = 2, DateColumn = 3 };

class FileListTexts final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (index.column() == DateColumn && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            const auto* files = qobject_cast<const QFileSystemModel*>(source.model());
            if (files)
                return files->lastModified(source).toString(QStringLiteral("yyyy/MM/dd hh:mm"));
        }
        // Qt writes sizes in the system's locale ("5.25 KiB" under C.UTF-8); the dialog speaks
        // Chinese, so its sizes are written as a Chinese desktop writes them.
        if (index.column() == SizeColumn && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            const auto* files = qobject_cast<const QFileSystemModel*>(source.model());
            if (files && !files->isDir(source))
                return ChineseLocale().formattedDataSize(files->size(source), 2, QLocale::DataSizeTraditionalFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            if (section == SizeColumn) return QStringLiteral("大小");
            if (section == DateColumn) return QStringLiteral("修改日期");
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
};

}  // namespace

void ApplyFileDialogLook(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new FileListTexts(&dialog));

    const double scale = theCommonTool.GetDpiScale();
    QSize size(int(900 * scale), int(560 * scale));
    if (const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    dialog.resize(size.expandedTo(dialog.size()));

    // The name takes the room the other columns leave; they fit their texts.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
        for (const int column : {SizeColumn, KindColumn, DateColumn})
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

}  // namespace uikit
