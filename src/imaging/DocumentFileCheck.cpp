#include "imaging/DocumentFileCheck.h"

#include "imaging/CDib.h"
#include "imaging/PdfPageChild.h"
#include "imaging/PictureBytesCheck.h"
#include "platform/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QPair>
#include <QSet>
#include <QXmlStreamReader>

#include <set>

bool DocumentFileCheck::Opens(const QString& path)
{
    return Judge(path) == Verdict::Opens;
}

DocumentFileCheck::Verdict DocumentFileCheck::Judge(const QString& path, std::stop_token stop, const PageProgress& progress)
{
    PdfPageChild helper;
    return Judge(path, helper, std::move(stop), progress);
}

DocumentFileCheck::Verdict DocumentFileCheck::Judge(const QString& path, PdfPageChild& helper, std::stop_token stop,
                                                    const PageProgress& progress)
{
    // Read by the page helper, within its CPU time and memory: past the one the file is refused as
    // too complex, past the other as too large, whatever it is; a helper that crashed or was
    // killed leaves it not drawn.
    const bool pdf = JudgedByPages(path);
    if (!pdf && !path.endsWith(QLatin1String(".ofd"), Qt::CaseInsensitive))
        return Verdict::Opens;
    const auto helperVerdict = [&helper](Verdict otherwise) {
        return helper.LastPastMemory() ? Verdict::TooLarge
            : helper.LastRefused()        ? Verdict::TooComplex
            : helper.LastLost()           ? Verdict::NotDrawn
                                          : otherwise;
    };
    if (!pdf) {
        bool tooLarge = false;
        if (helper.OfdOpens(path, stop, &tooLarge))
            return Verdict::Opens;
        return tooLarge ? Verdict::TooLarge : helperVerdict(Verdict::Damaged);
    }
    if (!helper.OpensWithPages(path, stop))
        return helperVerdict(Verdict::NotOpened);
    CPdfPageRenderer::Outcome why = CPdfPageRenderer::Outcome::Failed;
    if (helper.PagePicturesWhole(path, &why, stop, true, progress))
        return Verdict::Opens;
    if (helper.LastRefusedDocument())
        return Verdict::TooManyPages;
    return DrawingVerdict(why);
}

DocumentFileCheck::Verdict DocumentFileCheck::DrawingVerdict(CPdfPageRenderer::Outcome why)
{
    switch (why) {
    case CPdfPageRenderer::Outcome::Rendered: return Verdict::Opens;
    case CPdfPageRenderer::Outcome::TooComplex: return Verdict::TooComplex;
    case CPdfPageRenderer::Outcome::TooLarge: return Verdict::TooLarge;
    case CPdfPageRenderer::Outcome::Failed: return Verdict::NotDrawn;
    case CPdfPageRenderer::Outcome::NoPage: return Verdict::NotOpened;
    case CPdfPageRenderer::Outcome::Damaged: break;
    }
    return Verdict::Damaged;
}

bool DocumentFileCheck::JudgedByPages(const QString& path)
{
    return path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

QString DocumentFileCheck::RefusalText(Verdict verdict, bool page)
{
    switch (verdict) {
    case Verdict::Opens: break;
    case Verdict::NotOpened: return QStringLiteral("无法打开");
    case Verdict::Damaged: return QStringLiteral("已损坏");
    case Verdict::TooComplex: return QStringLiteral("页面过于复杂");
    case Verdict::NotAPicture: return QStringLiteral("不是图片");
    case Verdict::TooLarge: return page ? QStringLiteral("页面过大") : QStringLiteral("图片过大");
    case Verdict::NotDrawn: return QStringLiteral("无法绘制");
    case Verdict::TooManyPages: return QStringLiteral("页数过多");
    case Verdict::NoMemory: return QStringLiteral("内存不足");
    }
    return {};
}

DocumentFileCheck::Verdict DocumentFileCheck::JudgePicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Verdict::NotOpened;
    if (file.size() <= 0)
        return Verdict::NotAPicture;
    {
        QImageReader reader(&file);
        if (reader.format().isEmpty())
            return Verdict::NotAPicture;
        // Decoded pictures are held at up to four bytes a pixel.
        const QSize size = reader.size();
        if (size.isValid() && qint64(size.width()) * size.height() * 4 > CDib::kMaxBufferBytes)
            return Verdict::TooLarge;
    }
    // The file opened: only a lack of address space keeps it from being mapped.
    const uchar* bytes = file.map(0, file.size());
    if (!bytes)
        return Verdict::NoMemory;
    switch (PictureBytesCheck::Judge(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), qsizetype(file.size())))) {
    case PictureBytesCheck::Verdict::Whole: return Verdict::Opens;
    case PictureBytesCheck::Verdict::Damaged: return Verdict::Damaged;
    case PictureBytesCheck::Verdict::NotJudged: return Verdict::NotAPicture;
    case PictureBytesCheck::Verdict::TooLarge: return Verdict::TooLarge;
    }
    return Verdict::Opens;
}

QString DocumentFileCheck::NotScaledText(const QString& path, bool notRead)
{
    const QString refusal = RefusalText(JudgePicture(path));
    if (!refusal.isEmpty() || !notRead)
        return refusal;
    return RefusalText(Verdict::NoMemory);
}

namespace {

// Whether a member's name is a picture's: an OFD package's pictures keep their format's ending.
bool NamedAsPicture(const QString& member)
{
    static const QStringList kEndings = {QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".jpe"), QStringLiteral(".png"),
                                         QStringLiteral(".bmp"), QStringLiteral(".gif"), QStringLiteral(".tif"), QStringLiteral(".tiff")};
    for (const QString& ending : kEndings)
        if (member.endsWith(ending, Qt::CaseInsensitive))
            return true;
    return false;
}

// A member's path as the package names it, for comparing: either slash a separator (some writers
// use the backslash), without a leading slash, "." and ".." resolved, in lower case (member names
// compare without regard to case).
QString PackagePath(QString path)
{
    path.replace(u'\\', u'/');
    QString clean = QDir::cleanPath(path);
    while (clean.startsWith(u'/'))
        clean.remove(0, 1);
    return clean.toLower();
}

// A location the resources give, with either slash a separator.
QString Location(QStringView text)
{
    return text.trimmed().toString().replace(u'\\', u'/');
}

// Reads an XML member to its end and notes the picture files its resources declare: a
// resource file's multimedia of the image type names its file (MediaFile) relative to the
// resource file's base folder (BaseLoc), itself relative to the resource file's folder unless it
// starts at the package's root.
bool ReadXmlMember(const QString& member, const QByteArray& bytes, QSet<QString>& declaredPictures, QString& error)
{
    const QString folder = QFileInfo(member).path();
    QString base = folder;
    bool inImage = false;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            if (name == QLatin1String("Res")) {
                const QString baseLoc = Location(xml.attributes().value(QLatin1String("BaseLoc")));
                base = baseLoc.startsWith(u'/') ? baseLoc : folder + u'/' + baseLoc;
            } else if (name == QLatin1String("MultiMedia")) {
                inImage = xml.attributes().value(QLatin1String("Type")).compare(QLatin1String("Image"), Qt::CaseInsensitive) == 0;
            } else if (name == QLatin1String("MediaFile") && inImage) {
                const QString file = Location(xml.readElementText(QXmlStreamReader::SkipChildElements));
                if (!file.isEmpty())
                    declaredPictures.insert(PackagePath(file.startsWith(u'/') ? file : base + u'/' + file));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("MultiMedia")) {
            inImage = false;
        }
    }
    if (xml.hasError())
        error = QStringLiteral("%1: %2").arg(member, xml.errorString());
    return !xml.hasError();
}

// Whether a picture member is whole as the viewer decodes it (a cut BMP, GIF or JPEG is drawn
// with its lower rows blank). Formats the viewer does not show are not judged.
// tooLarge tells a picture refused as larger than any the viewer decodes.
bool PictureWhole(const QString& member, const QByteArray& bytes, QString& error, bool& tooLarge)
{
    const PictureBytesCheck::Verdict verdict = PictureBytesCheck::Judge(bytes);
    if (verdict == PictureBytesCheck::Verdict::Whole || verdict == PictureBytesCheck::Verdict::NotJudged)
        return true;
    tooLarge = verdict == PictureBytesCheck::Verdict::TooLarge;
    error = QStringLiteral("%1: %2").arg(member, tooLarge ? QStringLiteral("picture too large") : QStringLiteral("damaged picture"));
    return false;
}

// Judges each member by what it is in the package, never by guessing from its content (an XML
// attachment or gzip data is not an SVG picture): XML members read to their end, pictures -
// members named as one or declared as one by the resources - decode whole. Every other member
// (fonts, signatures, attachments) need only inflate whole, which the package checks itself.
class OfdMemberCheck {
public:
    bool check(const QString& member, const QByteArray& bytes, QString& error)
    {
        // Readers differ in which of two members of one name they take: the package is damaged.
        if (!m_names.insert(PackagePath(member)).second) {
            error = QStringLiteral("%1: two members of this name").arg(member);
            return false;
        }
        if (member.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
            return ReadXmlMember(member, bytes, m_declaredPictures, error);
        if (NamedAsPicture(member))
            return PictureWhole(member, bytes, error, m_tooLarge);
        // Whether the resources declare it a picture may be read only later in the package.
        m_undecided.insert(PackagePath(member), {member, bytes});
        return true;
    }

    // The members declared as pictures by the resources, once every member was read.
    bool declaredPicturesWhole(QString& error)
    {
        for (auto it = m_undecided.cbegin(); it != m_undecided.cend(); ++it)
            if (m_declaredPictures.contains(it.key()) && !PictureWhole(it->first, it->second, error, m_tooLarge))
                return false;
        return true;
    }

    // Whether the picture refused was too large rather than damaged.
    bool tooLarge() const { return m_tooLarge; }

private:
    std::set<QString> m_names;
    QSet<QString> m_declaredPictures;
    // Members neither XML nor named as pictures, by package path: within the package's
    // inflation budget.
    QHash<QString, QPair<QString, QByteArray>> m_undecided;
    bool m_tooLarge = false;
};

}  // namespace

bool DocumentFileCheck::OfdOpens(const QString& path, bool* tooLarge)
{
    return OfdPackageOpens([&](platform::ZipArchive& package, QString& error) { return package.open(path, error); }, tooLarge);
}

bool DocumentFileCheck::OfdOpensDescriptor(int fd, bool* tooLarge)
{
    return OfdPackageOpens([&](platform::ZipArchive& package, QString& error) { return package.openDescriptor(fd, error); }, tooLarge);
}

bool DocumentFileCheck::OfdPackageOpens(const std::function<bool(platform::ZipArchive&, QString&)>& open, bool* tooLarge)
{
    platform::ZipArchive package(kOfdInflateBudget);
    QString error;
    OfdMemberCheck members;
    // A page or picture whose data are damaged is as unreadable as a damaged main document, and
    // a zip's central directory, read at opening, tells nothing of its members' data.
    const bool opens = open(package, error) && package.contains(QStringLiteral("OFD.xml"))
        && package.readEveryMember(error, [&](const QString& member, const QByteArray& bytes, QString& reason) {
               return members.check(member, bytes, reason);
           })
        && members.declaredPicturesWhole(error);
    if (tooLarge)
        *tooLarge = !opens && members.tooLarge();
    return opens;
}
