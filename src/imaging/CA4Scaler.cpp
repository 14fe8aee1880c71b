/*
 * Loads the picture, scales it by the fit factor and saves it under a fresh name. The failure
 * reason is set ahead of each stage, so an early return already carries the right one. newPath is
 * filled in only after the save succeeded.
 */
#include "imaging/CA4Scaler.h"

#include "imaging/CImageResizer.h"
#include "imaging/CRawImage.h"
#include "imaging/CScanFileNamer.h"

#include <QFile>

#include <new>

namespace {
// The high byte is 0, so the writer gets neither a quality nor a compression request.
constexpr quint32 kEncoderDefaults = 3;
}

float CA4Scaler::FitFactor(int width, int height)
{
    float factor = 1.0f;
    if (width > kMaxWidth)
        factor = float(kMaxWidth / width);
    // The smaller ratio wins: 4000 x 4000 gives 0.876 by width, then 0.619 by height.
    if (height > kMaxHeight && kMaxHeight / height < factor)
        factor = float(kMaxHeight / height);
    return factor;
}

bool CA4Scaler::ScaleImageToA4(const QString& sourcePath, QString& newPath, const QString& workFolder, Failure* failure)
{
    newPath.clear();
    Failure unused = Failure::None;
    Failure& why = failure ? *failure : unused;
    why = Failure::NotRead;
    QString path;
    try {
        CRawImage image;
        if (image.Load(sourcePath) != 0)
            return false;
        // A bi-level picture is refused by the resize and goes out at full size.
        CImageResizer::Resize(image, FitFactor(image.GetWidth(), image.GetHeight()));
        why = Failure::NotWritten;
        path = CScanFileNamer::NextPath(workFolder, QStringLiteral(".jpg"));
        if (image.Save(path, kEncoderDefaults) != 1)
            return false;
    } catch (const std::bad_alloc&) {
        // The memory ran out while the picture was read, scaled or encoded.
        why = Failure::NotRead;
        // Empty means that no file name had been chosen yet.
        if (!path.isEmpty())
            QFile::remove(path);
        return false;
    }
    why = Failure::None;
    newPath = path;
    return true;
}
