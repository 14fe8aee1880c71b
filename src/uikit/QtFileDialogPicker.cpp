#include "uikit/QtFileDialogPicker.h"

#include "uikit/GuiThreadCall.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

QStringList QtFileDialogPicker::Run(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

QStringList QtFileDialogPicker::openFiles(const platform::OpenFileRequest& request)
{
    QStringList files;
    uikit::CallOnGuiThread([&] {
        QFileDialog dialog(QApplication::activeWindow(), request.caption, request.directory, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        files = Run(dialog);
    });
    return files;
}

QString QtFileDialogPicker::saveFile(const platform::SaveFileRequest& request)
{
    QString file;
    uikit::CallOnGuiThread([&] {
        const QString start = request.proposedName.isEmpty()
            ? request.directory
            : QDir(request.directory).filePath(request.proposedName);
        QFileDialog dialog(QApplication::activeWindow(), request.caption, start, request.filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog asks before an existing file is replaced.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
        file = Run(dialog).value(0);
    });
    return file;
}

QString QtFileDialogPicker::folder(const platform::FolderRequest& request)
{
    QString chosen;
    uikit::CallOnGuiThread([&] {
        QFileDialog dialog(QApplication::activeWindow(), request.caption, request.directory);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        chosen = Run(dialog).value(0);
    });
    return chosen;
}

namespace uikit {
void InstallFilePicker()
{
    platform::SetFilePicker(std::make_shared<QtFileDialogPicker>());
}
}  // namespace uikit
