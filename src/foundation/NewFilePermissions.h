#pragma once
// The permissions a file the user keeps gets when the program creates it: what the user's umask
// leaves of read and write for everyone, as for any file a desktop program writes.

#include <QFileDevice>

QFileDevice::Permissions NewFilePermissions();
// The permissions of the regular file at path when there is one, else NewFilePermissions(): a
// file written to a private place and moved over path afterwards keeps what path had. A link at
// path is not followed.
QFileDevice::Permissions PermissionsToKeep(const QString& path);
