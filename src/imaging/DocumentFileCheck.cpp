#include "imaging/DocumentFileCheck.h"

#include "imaging/CPdfPageRenderer.h"
#include "platform/ZipArchive.h"

#include <QXmlStreamReader>

bool DocumentFileCheck::Opens(const QString& path)
{
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return CPdfPageRenderer::OpensWithPages(path);
    if (path.endsWith(QLatin1String(".ofd"), Qt::CaseInsensitive))
        return OfdOpens(path);
    return true;
}

bool DocumentFileCheck::OfdOpens(const QString& path)
{
    platform::ZipArchive package(kOfdInflateBudget);
    QString error;
    if (!package.open(path, error) || !package.contains(QStringLiteral("OFD.xml")))
        return false;
    return package.streamXml(QStringLiteral("OFD.xml"), [](QXmlStreamReader&) { return true; }, error);
}
