#pragma once
// A decoded picture held for drawing; empty until something loads it.

#include <QImage>

class CGdiPlusBitmap {
public:
    CGdiPlusBitmap() = default;
    virtual ~CGdiPlusBitmap() { Empty(); }
    CGdiPlusBitmap(const CGdiPlusBitmap&) = default;
    CGdiPlusBitmap& operator=(const CGdiPlusBitmap&) = default;

    // Drops the picture.
    void Empty() { m_bitmap = QImage(); }

    bool IsEmpty() const { return m_bitmap.isNull(); }
    const QImage& Bitmap() const { return m_bitmap; }

protected:
    QImage m_bitmap;
};
