#pragma once
// Gives the test process a private HOME and XDG folders under one temporary folder, so no test
// reads or writes the real user's files. Called by the test mains before Qt starts.

#include <QString>

namespace testsupport {

// Creates the folders and points HOME, XDG_*, TMPDIR and QT_QPA_PLATFORM at them.
// Returns the root folder; it is removed at process exit.
QString PrepareIsolatedEnvironment();

// The root created by PrepareIsolatedEnvironment.
QString IsolatedRoot();

// A folder for one test's files under the isolated root, created fresh.
QString FreshFolder(const QString& name);

}  // namespace testsupport
