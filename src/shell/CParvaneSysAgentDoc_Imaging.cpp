// The document as the service object of the imaging classes: scanner, PDF pages, A4 scaling,
// and the two small services the screens reach through it.
#include "shell/CParvaneSysAgentDoc.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "imaging/CA4Scaler.h"
#include "imaging/CImageResizer.h"
#include "imaging/CPdfPageRenderer.h"

#include <QFileInfo>
#include <algorithm>
#include <QWidget>

// Scanner calls go straight to m_scanner and their result codes come back untouched. The image and
// PDF calls wrap static helpers and report extra detail through optional out parameters.
// Separately, m_views holds weak widget pointers that AddView collects and GetView searches by Qt
// type.
int CParvaneSysAgentDoc::FindSupportedScanner(QString& model) { return m_scanner.FindSupportedScanner(model); }
int CParvaneSysAgentDoc::SelectSource(int unused, const QString& sourceName) { return m_scanner.SelectSource(unused, sourceName); }
int CParvaneSysAgentDoc::SetScanParam() { return SetScanParam(theConfig.m_ScanPara); }
int CParvaneSysAgentDoc::SetScanParam(const ScanPara& para) { return m_scanner.SetScanParam(para); }
int CParvaneSysAgentDoc::TwainScanStart(int unused) { return m_scanner.TwainScanStart(unused); }
int CParvaneSysAgentDoc::IsHavePaper() { return m_scanner.IsHavePaper(); }
int CParvaneSysAgentDoc::TwainScanImage(const QString& path) { return m_scanner.TwainScanImage(path); }
int CParvaneSysAgentDoc::TwainScanEnd() { return m_scanner.TwainScanEnd(); }
int CParvaneSysAgentDoc::GetSerialNumber(QString& serial) { return m_scanner.GetSerialNumber(serial); }
bool CParvaneSysAgentDoc::ResizeImage(CDib& image, float factor) { return CImageResizer::Resize(image, factor); }

bool CParvaneSysAgentDoc::ScaleImageToA4(const QString& imagePath, QString& newPath, bool* notRead)
{
    CA4Scaler::Failure failure = CA4Scaler::Failure::None;
    const bool scaled = CA4Scaler::ScaleImageToA4(imagePath, newPath, theCommonTool.GetTempWorkPath(), &failure);
    // Written on every call that passes a pointer, so a true left from an earlier image does not
    // survive.
    if (notRead)
        *notRead = failure == CA4Scaler::Failure::NotRead;
    return scaled;
}

int CParvaneSysAgentDoc::PdfPageToImage(const QString& pdfPath, const QString& imagePath, int* pageCount, int page)
{
    // The caller's count goes in as the starting value and is written back afterwards; with a null
    // pageCount the renderer starts from 0 and the count is dropped.
    int count = pageCount ? *pageCount : 0;
    const int result = CPdfPageRenderer::PdfPageToImage(pdfPath, imagePath, count, page);
    if (pageCount)
        *pageCount = count;
    return result;
}

bool CParvaneSysAgentDoc::FileExists(const QString& path) const
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void CParvaneSysAgentDoc::AddView(QWidget* view)
{
    // Null and already registered widgets are ignored.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.emplace_back(view);
}

QWidget* CParvaneSysAgentDoc::GetView(const QMetaObject& type) const
{
    // A QPointer turns null when its widget is destroyed, so dead views are skipped. Subclasses
    // match too, and the earliest registered match wins.
    for (const QPointer<QWidget>& view : m_views)
        if (view && view->metaObject()->inherits(&type))
            return view;
    return nullptr;
}
