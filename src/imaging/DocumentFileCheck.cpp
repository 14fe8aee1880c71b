#include "imaging/DocumentFileCheck.h"

#include "imaging/CPdfPageRenderer.h"
#include "platform/ZipArchive.h"

#include <QXmlStreamReader>

bool DocumentFileCheck::Opens(const QString& path)
{
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return CPdfPageRenderer::OpensWithPages(path) && CPdfPageRenderer::ScannedPagesWhole(path);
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
    // A page or picture whose data are damaged is as unreadable as a damaged main document, and
    // a zip's central directory, read at opening, tells nothing of its members' data.
    return package.streamXml(QStringLiteral("OFD.xml"), [](QXmlStreamReader&) { return true; }, error)
        && package.readEveryMember(error);
}
