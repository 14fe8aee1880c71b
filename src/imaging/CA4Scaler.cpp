#include "imaging/CA4Scaler.h"

#include "imaging/CImageResizer.h"
#include "imaging/CRawImage.h"
#include "imaging/CScanFileNamer.h"

namespace {
constexpr quint32 kEncoderDefaults = 3;
}

float CA4Scaler::FitFactor(int width, int height)
{
    float factor = 1.0f;
    if (width > kMaxWidth)
        factor = float(kMaxWidth / width);
    if (height > kMaxHeight && kMaxHeight / height < factor)
        factor = float(kMaxHeight / height);
    return factor;
}

bool CA4Scaler::ScaleImageToA4(const QString& sourcePath, QString& newPath, const QString& workFolder)
{
    newPath.clear();
    CRawImage image;
    if (image.Load(sourcePath) != 0)
        return false;
    // A bi-level picture is refused by the resize and goes out at full size.
    CImageResizer::Resize(image, FitFactor(image.GetWidth(), image.GetHeight()));
    const QString path = CScanFileNamer::NextPath(workFolder, QStringLiteral(".jpg"));
    if (image.Save(path, kEncoderDefaults) != 1)
        return false;
    newPath = path;
    return true;
}
