/*
 * Loads a scan and places it from a fixed start, turning it last.
 */
#include "imaging/CPageBillManageShowImage.h"

namespace {
constexpr int kOuterRingShade = 80;
}

CPageBillManageShowImage::CPageBillManageShowImage(QWidget* parent)
    : CImageViewerPage(parent, kOuterRingShade, 0)
{
}

bool CPageBillManageShowImage::SetImage(const QString& path, int angle, const QString& shownName)
{
    if (path.isEmpty())
        return true;
    // Stored before loading, so GetPath names the file even when it cannot be decoded.
    m_strPath = path;
    const bool loaded = LoadImageOrShowFailure(path, shownName);
    SetZoom(1.0);
    SetOffset({0, 0});
    TurnByAngle(loaded ? angle : 0);
    return loaded;
}
