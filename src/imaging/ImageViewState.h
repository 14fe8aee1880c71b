#pragma once
// What one image viewer shows: its offset from where the picture was placed, and its zoom.

#include <QMetaType>

struct ImageViewState {
    int x = 0;
    int y = 0;
    double zoom = 1.0;
};

Q_DECLARE_METATYPE(ImageViewState)
