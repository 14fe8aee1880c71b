/*
 * Fetches a template in steps that stop at the first failure: the request fills a temporary file,
 * its first bytes are checked, and only then are its bytes copied to the chosen path.
 */
#include "admin/ImportTemplateDownload.h"

#include "foundation/CCommonTool.h"
#include "foundation/OutputFile.h"
#include "webservice/CWebServiceClient.h"

#include <QFile>
#include <QTemporaryFile>

namespace ImportTemplateDownload {

namespace {

// The platform number the company template is asked for.
constexpr int kCompanyTemplatePlatform = 5;

// The user chose the destination in a save dialog, which asked before an existing file is replaced.
bool CopyInPlace(const QString& from, const QString& to)
{
    QFile source(from);
    OutputFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open())
        return false;
    char buffer[65536];
    for (;;) {
        const qint64 read = source.read(buffer, sizeof buffer);
        if (read < 0) {
            target.cancelWriting();
            return false;
        }
        if (read == 0)
            break;
        // A short write counts as a failure too, so a partly written copy is never committed.
        if (target.write(buffer, read) != read) {
            target.cancelWriting();
            return false;
        }
    }
    return target.commit();
}

}  // namespace

bool IsWorkbookFile(const QString& path)
{
    static const QByteArray kZip("PK\x03\x04", 4);
    static const QByteArray kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A shorter file gives a shorter head: four bytes can still match the zip mark, while the
    // compound file mark needs all eight.
    const QByteArray head = file.read(kCompoundFile.size());
    return head.startsWith(kZip) || head == kCompoundFile;
}

bool Download(Kind kind, const QString& path)
{
    QTemporaryFile received(theCommonTool.GetTempWorkPath() + QStringLiteral("template-XXXXXX.download"));
    if (!received.open())
        return false;
    // Closing keeps the file and its name, so the request can write to it by name; the file is
    // removed when received goes out of scope, on every return.
    received.close();
    const int result = kind == Kind::Staff
                           ? theWebClient.DownloadExcelTemplate(received.fileName())
                           : theWebClient.DownloadExcelTemplateDynamic(kCompanyTemplatePlatform, received.fileName());
    return result == 0 && IsWorkbookFile(received.fileName()) && CopyInPlace(received.fileName(), path);
}

}  // namespace ImportTemplateDownload
