#pragma once
// The program's own words for why the system refused a file: the C library's texts are English
// ("No such file or directory") and would stand in the middle of a Chinese message. Every file
// failure the user reads takes its reason from here.

#include <QString>

class QFileDevice;

// The reason for an errno value: words for the failures a user meets (a folder that is gone, no
// right to write, a full disk, a read-only medium, a name too long ...), the number for the rare
// others.
QString SystemErrorText(int error);

// The reason a QFile (or another file device) failed, by the kind of its failure.
QString FileDeviceErrorText(const QFileDevice& file);
