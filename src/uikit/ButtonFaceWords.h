#pragma once
// The words of the picture buttons' faces. The faces are drawn without words (see the draw
// scripts): the button writes a face's words as text at the size it is shown, so they stay crisp
// where a face is scaled down or up, and the captions of one row are drawn alike.

#include <QString>

#include <optional>

struct ButtonFaceWords {
    QString words;
    int pixelSize = 0;  // the words' size in pixels of the face picture
    int offsetX = 0;    // how far right of the face's centre they stand, in pixels of the picture
                        // (room for a glyph on the left)
    int glyphEnd = 0;   // where that glyph's last column is, in pixels of the picture (0: no glyph)
};

// The words the face of that resource number carries; none for a face without words (an icon, or
// a face a button writes its own text() on).
std::optional<ButtonFaceWords> WordsOfButtonFace(unsigned resourceId);
