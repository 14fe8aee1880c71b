#pragma once
// Bilinear resizing of 8- and 24-bit images in 11-bit fixed-point weights.

class CDib;

class CImageResizer {
public:
    // Resizes the image in place by factor (new side = side x factor, rounded). True when
    // resized or when the factor is 1; false, image unchanged, for other depths or when the
    // new image cannot be made.
    static bool Resize(CDib& image, float factor);
};
