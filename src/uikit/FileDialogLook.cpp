#include "uikit/FileDialogLook.h"

#include "foundation/CCommonTool.h"
#include "uikit/ScreenFit.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QTreeView>

#include <iterator>

namespace uikit {
namespace {

// The columns of Qt's file list.
enum Column { NameColumn = 0, SizeColumn = 1, KindColumn = 2, DateColumn = 3 };

// A file's size as a Chinese desktop writes it: "字节" under a kilobyte, else KB, MB, GB or TB
// (powers of 1024) with two decimals.
QString SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    const char* const units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(units)) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 2), QLatin1String(units[unit]));
}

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
        // Qt writes sizes in IEC units ("5.25 KiB"), which no Chinese desktop shows.
        if (index.column() == SizeColumn && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            const auto* files = qobject_cast<const QFileSystemModel*>(source.model());
            if (files && !files->isDir(source))
                return SizeText(files->size(source));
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
    // Never larger than the work area, not even where the dialog's own first size is.
    dialog.resize(SizeOnScreen(dialog, QSize(int(900 * scale), int(560 * scale)).expandedTo(dialog.size())));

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
