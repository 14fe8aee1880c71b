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

private:
    static QStringList Run(QFileDialog& dialog);
};

namespace uikit {
void InstallFilePicker();
}
