#pragma once

#include <QString>

// One entry of the file-copy conflict dialog.
struct CopyFileItem
{
    int itemIndex = 0;
    int itemState = 0;
    QString fileName;
    int choice = 0;
};
