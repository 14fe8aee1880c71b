#pragma once
// Removing a folder with everything in it.

#include <QString>

// Deletes every file and subfolder of the folder, then the folder itself; a link inside is removed,
// never followed. Single deletions that fail are passed over. True when the folder itself went.
bool RemoveFolderTree(const QString& folder);
