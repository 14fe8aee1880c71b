#pragma once
// Brings a picked image file to a size the service takes: shrunk to fit a landscape A4 sheet
// at 300 dpi when larger, saved as a new time-stamped JPEG file in the work folder.

#include <QString>

class CA4Scaler {
public:
    // The landscape A4 box at 300 dpi, in pixels.
    static constexpr double kMaxWidth = 300.0 * 840.51 / 72.0;    // 3502.125
    static constexpr double kMaxHeight = 300.0 * 594.3 / 72.0;    // 2476.25

    // The factor that fits width x height into the box (1 when it fits already).
    static float FitFactor(int width, int height);
    // Why a picture was not brought to size: it could not be read (or scaled: its memory ran out
    // at that), or the new file could not be written.
    enum class Failure { None, NotRead, NotWritten };
    // True when the new file was written; newPath then names it. On failure newPath is empty,
    // no file is left behind and failure (when given) says which step failed.
    static bool ScaleImageToA4(const QString& sourcePath, QString& newPath, const QString& workFolder, Failure* failure = nullptr);
};
