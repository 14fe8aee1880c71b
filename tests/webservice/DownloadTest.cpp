/*
 * Checks how theWebClient stores downloaded files and what becomes of the destination when a
 * download fails. Pictures are put into the server's file store or replaced by a scripted answer,
 * fetched into a fresh folder, and compared byte for byte. The return code separates a file not
 * given, a broken exchange and an answer that came too late, and the old destination survives some
 * of these and not others. KeepExisting changes that rule for names the caller believes to be
 * free.
 */
#include "WebServiceFixture.h"

#include "foundation/AnswerFailureText.h"
#include "support/FileBytes.h"
#include "support/TestEnvironment.h"
#include "webservice/TransferLimits.h"
#include "webservice/TransferScramble.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stop_token>

using standin::ScriptedAnswer;

namespace {

using testsupport::ReadAll;
using testsupport::Write;

// XOR with a fixed key byte undoes itself, so the same loop describes both the scrambled form and
// its restoring.
std::string Scrambled(std::string bytes)
{
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ webservice::kTransferScrambleKey);
    return bytes;
}

}  // namespace

class Downloads : public WebServiceFixture {
protected:
    // The base fixture is set up first; then each test gets its own empty folder. target is a path
    // without a file until a test writes it.
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        folder = testsupport::FreshFolder(QStringLiteral("downloads"));
        target = folder + QStringLiteral("/DownLoadImage.jpg");
    }
    QString folder;
    QString target;
};

TEST_F(Downloads, StoresPlainAndScrambledImages)
{
    // The length is given because the data holds a zero byte: 4 leading bytes and 12 of text make
    // 16. Without it the string would end after three bytes.
    const std::string image("\xff\xd8\xff\x00 image bytes", 16);
    // The space, & and = in the name would break the form body if they were not encoded; the field
    // check below expects the name back whole.
    server.context().files.put("/img/2024/a b&c=d.jpg", image);
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/2024/a b&c=d.jpg"), false), 0);
    EXPECT_EQ(ReadAll(target).toStdString(), image);

    const auto request = server.lastRequest();
    EXPECT_EQ(request->target, "//download/downloadImg");
    EXPECT_EQ(request->headerNames(),
              (std::vector<std::string>{"Host", "accessToken", "Content-Type", "Content-Length"}));
    EXPECT_EQ(request->header("Content-Type").value_or(""), "application/x-www-form-urlencoded;");
    EXPECT_EQ(request->field("fileName")->value, "/img/2024/a b&c=d.jpg");

    // The service sends this one scrambled; the flag restores the bytes.
    server.context().files.put("/img/s.jpg", image, true);
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/s.jpg"), true), 0);
    EXPECT_EQ(ReadAll(target).toStdString(), image);
    // Without the flag the scrambled bytes are stored as they came and the call still returns 0,
    // so a wrong flag does not show in the result code.
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/s.jpg"), false), 0);
    EXPECT_EQ(ReadAll(target).toStdString(), Scrambled(image));
    // No temporary file is left beside the picture after three downloads.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("DownLoadImage.jpg")});
}

TEST_F(Downloads, KeepsTheDestinationOnABadStatusAndRemovesItOnABrokenExchange)
{
    Write(target, "old");
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/none.jpg"), false), CWebServiceClient::kFileNotGiven);  // 404
    EXPECT_EQ(ReadAll(target), QByteArray("old"));
    // An empty body is treated like the 404 above: no file given, old content kept.
    server.setAnswer("/download/downloadImg", ScriptedAnswer::Raw(""));
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/empty.jpg"), false), CWebServiceClient::kFileNotGiven);
    EXPECT_EQ(ReadAll(target), QByteArray("old"));

    // The connection breaks partway through the answer. That returns -1 and removes the
    // destination, even though the file there was an older one.
    server.setAnswer("/download/downloadImg", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer));
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/a.jpg"), false), -1);
    EXPECT_FALSE(QFile::exists(target));

    // A stopped download (a superseded preview) is no broken one: the destination stays.
    Write(target, "old");
    std::stop_source stop;
    // Stop is requested before the call starts, and the token is passed in already stopped.
    stop.request_stop();
    // Removes the scripted drop, so the file store answers again and only the stop can account for
    // the result.
    server.clearAnswers();
    server.context().files.put("/img/a.jpg", "new");
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/a.jpg"), false, stop.get_token()), CWebServiceClient::kFileNotGiven);
    EXPECT_EQ(ReadAll(target), QByteArray("old"));

    // The folder does not exist, so the destination cannot be created.
    EXPECT_EQ(theWebClient.DownloadImg(folder + QStringLiteral("/missing/x.jpg"), QStringLiteral("/img/a.jpg"), false),
              CWebServiceClient::kFileNotGiven);
}

// A save-as names its files where nothing was; whatever took such a name since, a dangling link
// included, stays as it is and the download fails, also when the exchange breaks.
TEST_F(Downloads, ANameChosenAsFreeKeepsWhatTookItSince)
{
    server.context().files.put("/img/a.jpg", "new");
    const QString elsewhere = folder + QStringLiteral("/elsewhere.jpg");
    // Makes target a link to a file that does not exist. The check reads the link itself, because
    // QFile::exists follows it and would report nothing there.
    ASSERT_TRUE(QFile::link(elsewhere, target));
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/a.jpg"), false, {}, OutputFile::AtTarget::KeepExisting),
              CWebServiceClient::kFileNotGiven);
    EXPECT_EQ(QFileInfo(target).symLinkTarget(), elsewhere);
    EXPECT_FALSE(QFile::exists(elsewhere));

    QFile::remove(target);
    Write(target, "theirs");
    // The same broken exchange as in the test before, but with KeepExisting the file at the
    // destination is not removed.
    server.setAnswer("/download/downloadImg", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer));
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/a.jpg"), false, {}, OutputFile::AtTarget::KeepExisting), -1);
    EXPECT_EQ(ReadAll(target), QByteArray("theirs"));

    server.clearAnswers();
    const QString free = folder + QStringLiteral("/free.jpg");
    EXPECT_EQ(theWebClient.DownloadImg(free, QStringLiteral("/img/a.jpg"), false, {}, OutputFile::AtTarget::KeepExisting), 0);
    EXPECT_EQ(ReadAll(free), QByteArray("new"));
}

TEST_F(Downloads, FetchesTheInvoiceTemplateWithAGet)
{
    Write(target, "old");
    // The template call reports a 404 as -1, where DownloadImg returns kFileNotGiven; the old file
    // stays in both cases.
    EXPECT_EQ(theWebClient.DownloadInvoiceTemplate(target), -1);  // 404 is a failure
    EXPECT_EQ(ReadAll(target), QByteArray("old"));
    server.context().files.put("/download/invoiceTemplate", "xlsx bytes");
    EXPECT_EQ(theWebClient.DownloadInvoiceTemplate(target), 0);
    EXPECT_EQ(ReadAll(target), QByteArray("xlsx bytes"));
    const auto request = server.lastRequest();
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->target, "//download/invoiceTemplate");
    // A GET has no body, so the two content headers of the picture request are absent.
    EXPECT_EQ(request->headerNames(), (std::vector<std::string>{"Host", "accessToken"}));
}

// A picture the store is slow to give is waited for within the download bounds the program keeps
// for every file; past them the download fails as one the service did not answer in time, told
// apart from a connection that broke.
TEST_F(Downloads, ASlowPictureIsWaitedForWithinTheDownloadBounds)
{
    using namespace std::chrono_literals;
    server.context().files.put("/img/slow.jpg", "late");
    // The store's own answer, held back for 2.5 seconds, is within the current bounds.
    server.setAnswer("/download/downloadImg", ScriptedAnswer::PassThrough().after(2500ms));
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/slow.jpg"), false), 0);
    EXPECT_EQ(ReadAll(target), QByteArray("late"));

    webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    limits.slowDownloadTime = 1s;
    // Returns the bounds in force until now. They apply beyond this call, so they are put back
    // before the checks.
    const webservice::TransferLimits before = webservice::SetTransferLimits(limits);
    // Four seconds against a bound of one. The file left by the first download is removed as well.
    server.setAnswer("/download/downloadImg", ScriptedAnswer::PassThrough().after(4000ms));
    const int late = theWebClient.DownloadImg(target, QStringLiteral("/img/slow.jpg"), false);
    webservice::SetTransferLimits(before);
    EXPECT_EQ(late, kNoTimelyAnswerCode);
    EXPECT_FALSE(QFile::exists(target));

    // A connection dropped before an answer gives -1, not the code for a late answer.
    server.setAnswer("/download/downloadImg", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::BeforeAnswer));
    EXPECT_EQ(theWebClient.DownloadImg(target, QStringLiteral("/img/slow.jpg"), false), -1);
}
