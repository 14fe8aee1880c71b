#pragma once
// File and folder pickers. The widget layer installs the QFileDialog-based implementation;
// tests install scripted answers. An empty answer means the user cancelled.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace platform {

struct OpenFileRequest {
    QString caption;
    QString directory;
    QString filter;      // Qt filter text, e.g. "图片 (*.jpg *.png)"
    bool multiple = false;
};

struct SaveFileRequest {
    QString caption;
    QString directory;
    QString proposedName;
    QString filter;
    // A name typed without an extension gets the one of the chosen filter ("*.xlsx"); the filter
    // the proposed name's extension names is the one chosen at first.
    bool suffixFromFilter = false;
};

struct FolderRequest {
    QString caption;
    QString directory;
};

class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual QStringList openFiles(const OpenFileRequest& request) = 0;
    virtual QString saveFile(const SaveFileRequest& request) = 0;
    virtual QString folder(const FolderRequest& request) = 0;
    // The folder of the last file or folder chosen in any of the program's file dialogs (empty
    // before the first), and how a dialog of its own reports the folder the user chose in it.
    virtual QString lastFolder() const { return {}; }
    virtual void rememberFolder(const QString& folder) { Q_UNUSED(folder); }
};

// The picker in use; never null (a picker that always cancels until one is installed).
FilePicker& CurrentFilePicker();
// Installs a picker and returns the previous one.
std::shared_ptr<FilePicker> SetFilePicker(std::shared_ptr<FilePicker> picker);

}  // namespace platform
