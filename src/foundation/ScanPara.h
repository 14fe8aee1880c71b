#pragma once
// Scan settings as the scan settings page and the scanner layer use them.

#include <QString>

struct ScanPara
{
    int ShowScanUI = 0;        // 1: the scanner's own dialog
    int ImageFormat = 0;       // 0 JPG, 1 TIF, 2 BMP
    int ScannerFileType = 0;   // 0 black and white, 1 grey, 2 colour
    int Bright = 0;
    int Contrast = 0;
    int Resolution = 0;        // index of 150, 200, 300, 600 dpi
    int FilterColor = 0;
    int Rotate = 0;
    int ImageInvert = 0;
    int TwoSidedScan = 0;
    int ManuscriptSize = 0;
    int AutoRotate = 0;
    int AutoScanImageRec = 0;
    int FilterBlankPage = 0;
    QString ImagePath;
};
