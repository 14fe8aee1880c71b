#pragma once
// Opens a file with the desktop's default program for its kind. The widget layer installs the
// desktop implementation; tests install a recorder. Until one is installed nothing is opened.

#include <QString>
#include <memory>

namespace platform {

class FileOpener {
public:
    virtual ~FileOpener() = default;
    // True when the desktop took the file.
    virtual bool open(const QString& path) = 0;
};

// The opener in use; never null.
FileOpener& CurrentFileOpener();
// Installs an opener (null restores the one that opens nothing) and returns the previous one.
std::shared_ptr<FileOpener> SetFileOpener(std::shared_ptr<FileOpener> opener);

}  // namespace platform
