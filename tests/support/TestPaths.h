#pragma once
// Folders a test executable reads from. Their absolute paths live in one small source the build
// writes for each executable, so no other source carries the checkout's folder and a clone in
// another folder reuses the compiler cache for everything else.

#include <QString>

namespace testpaths {

// The executable's own data folder (tests/<suite>/data).
QString DataDir();
// The folder of the program and the files it ships (build/bin).
QString BinDir();
// The checkout's top folder.
QString SourceDir();

}  // namespace testpaths
