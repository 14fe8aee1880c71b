#pragma once
// The file and folder pickers of the program, as QFileDialogs on the GUI thread (a worker that
// asks waits for the answer). Installed once at start-up behind platform::CurrentFilePicker.

#include "platform/FilePicker.h"

class QFileDialog;

class QtFileDialogPicker final : public platform::FilePicker {
public:
    QStringList openFiles(const platform::OpenFileRequest& request) override;
    QString saveFile(const platform::SaveFileRequest& request) override;
    QString folder(const platform::FolderRequest& request) override;
    QString lastFolder() const override;
    void rememberFolder(const QString& folder) override;

    // Where a picker opens when the caller names no folder: the folder of the last file or
    // folder chosen, else the user's documents folder (the home folder when there is none).
    QString StartFolder(const QString& requested) const;

private:
    QStringList Run(QFileDialog& dialog);
    // The files of an accepted dialog of several files: Qt answers with the rows its list shows
    // chosen, which can miss names typed into the name box; every typed name that exists is
    // added, and the user is told of those that do not (then as OrdinaryFilesOnly).
    QStringList WithTypedFiles(const QFileDialog& dialog, QStringList chosen);
    // The files that are ordinary files. Qt's dialog takes anything that exists, a pipe or a
    // device too, whose opening could wait for ever: those are left out, and one box tells the
    // user of them and of the names missing.
    static QStringList OrdinaryFilesOnly(const QStringList& files, const QStringList& missing);

    QString m_lastFolder;  // GUI thread only
};

namespace uikit {
// The user's documents folder, or the home folder when there is none.
QString DocumentsFolder();
// The names typed into a file dialog's name box: each name between double quotes, as the dialog
// writes several files there; a text without quotes is one name; blanks around a name go.
QStringList TypedFileNames(const QString& text);
}

namespace uikit {
void InstallFilePicker();
}
