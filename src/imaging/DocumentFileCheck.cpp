#include "imaging/DocumentFileCheck.h"

#include "imaging/CJpegLoader.h"
#include "imaging/CPdfPageRenderer.h"
#include "platform/ZipArchive.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>

bool DocumentFileCheck::Opens(const QString& path)
{
    if (path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return CPdfPageRenderer::OpensWithPages(path) && CPdfPageRenderer::PagePicturesWhole(path);
    if (path.endsWith(QLatin1String(".ofd"), Qt::CaseInsensitive))
        return OfdOpens(path);
    return true;
}

namespace {

// Whether a member of an OFD package reads as the program reads it: XML to its end, a picture
// decoded whole (a cut JPEG is drawn with its lower rows blank). Other members are data of
// their own kinds (fonts, signatures) and need only inflate whole.
bool MemberReadable(const QString& member, const QByteArray& bytes, QString& error)
{
    if (member.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive)) {
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd())
            xml.readNext();
        if (xml.hasError())
            error = QStringLiteral("%1: %2").arg(member, xml.errorString());
        return !xml.hasError();
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        return true;
    if (format == "jpeg") {
        if (CJpegLoader::CheckInMemory(reinterpret_cast<const uchar*>(bytes.constData()), size_t(bytes.size()))
            != CJpegLoader::Verdict::Damaged)
            return true;
    } else if (!QImageReader(&buffer, format).read().isNull()) {
        return true;
    }
    error = QStringLiteral("%1: damaged picture").arg(member);
    return false;
}

}  // namespace

bool DocumentFileCheck::OfdOpens(const QString& path)
{
    platform::ZipArchive package(kOfdInflateBudget);
    QString error;
    // A page or picture whose data are damaged is as unreadable as a damaged main document, and
    // a zip's central directory, read at opening, tells nothing of its members' data.
    return package.open(path, error) && package.contains(QStringLiteral("OFD.xml"))
        && package.readEveryMember(error, MemberReadable);
}
