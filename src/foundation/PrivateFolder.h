#pragma once
// Folders only the signed-in user may enter.

#include <QString>

// Creates the folder (and its parents) when missing and makes it 0700. False when it cannot be
// created.
bool EnsurePrivateFolder(const QString& folder);

// A temporary folder of this user alone ("talvorium-<uid>" in the system's temporary folder,
// 0700, owned by the user). When a folder of that name exists that is not the user's private
// folder, a fresh uniquely named one is made for this process instead. No trailing separator.
QString PrivateTemporaryRoot();
