#include "imaging/CPageBillManageShowImage.h"

namespace {
constexpr int kOuterRingShade = 80;
}

CPageBillManageShowImage::CPageBillManageShowImage(QWidget* parent)
    : CImageViewerPage(parent, kOuterRingShade, 0)
{
}

void CPageBillManageShowImage::SetImage(const QString& path, int angle)
{
    if (path.isEmpty())
        return;
    m_strPath = path;
    LoadImage(path);
    SetZoom(1.0);
    SetOffset({0, 0});
    TurnByAngle(angle);
}
