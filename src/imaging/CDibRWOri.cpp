/*
 * Chooses the codec by file name for reading and writing, while the other calls go to the Qt
 * reader-writer whatever the name. A new CDibRWQt is made for each call that needs one, so nothing
 * is kept between calls.
 */
#include "imaging/CDibRWOri.h"

#include "imaging/CDib.h"
#include "imaging/CDibRWQt.h"
#include "imaging/CJ2kCodec.h"
#include "imaging/ImagingLog.h"

bool CDibRWOri::IsJ2kPath(const QString& path)
{
    // The dot is not part of the test, so "scan.J2K" and "scanj2k" both match.
    return path.endsWith(QLatin1String("j2k"), Qt::CaseInsensitive);
}

int CDibRWOri::TryOpen(const QString& path)
{
    return CDibRWQt().TryOpen(path);
}

int CDibRWOri::Read(CDib& image, const QString& path, int frame)
{
    if (!IsJ2kPath(path))
        return CDibRWQt().Read(image, path, frame);
    const CJ2kCodec::Result result = CJ2kCodec::Read(image, path);
    if (!result.error.isEmpty())
        imaging::LogLine(QStringLiteral("%1: %2").arg(result.error, path));
    // The ok flag decides the result; the error text is only logged.
    return result.ok ? 1 : 0;
}

int CDibRWOri::Write(const CDib& image, const QString& path, quint32 option)
{
    if (image.IsEmpty())
        return 0;
    const int depth = image.GetBitCount();
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24)
        return -1;
    // The option word is not passed on, so it has no effect on this format.
    if (IsJ2kPath(path))
        return CJ2kCodec::Write(image, path) ? 1 : 0;
    return CDibRWQt().Write(image, path, option);
}

int CDibRWOri::GetImageInfo(const QString& path, DibImageInfo& info)
{
    return CDibRWQt().GetImageInfo(path, info);
}

int CDibRWOri::ReadScaled(CDib& image, const QString& path, int maxWidth, int maxHeight)
{
    return CDibRWQt().ReadScaled(image, path, maxWidth, maxHeight);
}

int CDibRWOri::GetFrameCount(const QString& path)
{
    return CDibRWQt().GetFrameCount(path);
}

int CDibRWOri::ReadFromImage(CDib& image, const QImage& source)
{
    return CDibRWQt().ReadFromImage(image, source);
}
