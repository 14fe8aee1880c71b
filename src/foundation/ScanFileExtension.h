#pragma once
// The extension of scan files for the scan setting ImageFormat.

#include <QString>

// ".tif" for 1, ".bmp" for 2 and ".jpg" for 0 or any other value.
QString ScanFileExtension(int imageFormat);
