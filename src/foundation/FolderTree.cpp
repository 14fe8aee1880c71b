/*
 * Empties a folder by recursion before removing it, as a directory must be empty to go.
 */
#include "foundation/FolderTree.h"

#include <filesystem>
#include <system_error>

bool RemoveFolderTree(const QString& folder)
{
    namespace fs = std::filesystem;
    const fs::path root(folder.toStdString());
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(root, error)))
        return false;  // never follow a link out of the tree
    for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        // Kept apart from `error`, which ends the loop when set, so one failed deletion does not
        // stop the rest.
        std::error_code ignored;
        const fs::file_status status = it->symlink_status(ignored);
        if (fs::is_directory(status))
            RemoveFolderTree(QString::fromStdString(it->path().string()));
        else
            fs::remove(it->path(), ignored);
    }
    std::error_code removeError;
    // A folder that does not exist gives false without an error.
    return fs::remove(root, removeError) && !removeError;
}
