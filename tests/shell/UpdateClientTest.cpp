// The web object's update requests against the stand-in's update service.

#include "UpdateServiceFixture.h"

#include "foundation/GbkCodec.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <stop_token>
#include <thread>

using namespace std::chrono_literals;

namespace {

using SetupDownload = CWebServiceClient::SetupDownload;

// A file that cannot be opened reads as empty, so an empty result does not tell a missing file
// from an empty one.
QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failure ends only this helper, not the test that
// called it. Existing content is truncated, and the file is closed when it goes out of scope.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class UpdateClientTest : public UpdateServiceFixture
{
};

TEST_F(UpdateClientTest, VersionQuerySendsThePlainFormAndReturnsTheAnswerUntrimmed)
{
    // The line end is part of the scripted answer and must come back with it, so a caller that
    // wants the bare text has to trim it.
    update().setVersionAnswer("V2.0.5.0_1#35\r\n");
    EXPECT_EQ(theWebClient.QueryNewVersion(CWebServiceClient::GetCurrVersion()), QStringLiteral("V2.0.5.0_1#35\r\n"));

    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->path, "/qvd_update/servlet/zorqInvoiceAgenQuery");
    // The two quotes after "mome=" travel as they are, without percent-encoding, so building this
    // body with an encoding form writer would change the request.
    EXPECT_EQ(request->body, "version=setupV2.0.4.0&mome=''&format=json");
    EXPECT_EQ(request->header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    EXPECT_FALSE(request->header("accessToken"));
}

TEST_F(UpdateClientTest, VersionQueryFailuresGiveEmptyText)
{
    // The body is a well-formed version, so the empty result shows that the status decides before
    // the text is used. The next two cases cover a connection dropped before any answer and a
    // server that is gone; callers see the same empty text for all three.
    server.setAnswer("/qvd_update/servlet/zorqInvoiceAgenQuery", standin::ScriptedAnswer::Raw("V2.0.5.0_1#35", 500));
    EXPECT_TRUE(theWebClient.QueryNewVersion(QStringLiteral("2.0.4.0")).isEmpty());
    server.setAnswer("/qvd_update/servlet/zorqInvoiceAgenQuery",
                     standin::ScriptedAnswer::Dropped(standin::ScriptedAnswer::Drop::BeforeAnswer));
    EXPECT_TRUE(theWebClient.QueryNewVersion(QStringLiteral("2.0.4.0")).isEmpty());
    server.stop();
    EXPECT_TRUE(theWebClient.QueryNewVersion(QStringLiteral("2.0.4.0")).isEmpty());
}

TEST_F(UpdateClientTest, NotesStartWithTheVersionHeaderAndBreakAtTheMarks)
{
    update().setVersionAnswer("V2.0.5.0_1#35");
    // Long enough that the service breaks its Base64 into several lines.
    const QString longLine = QString(60, QChar(0x6539));
    // In GBK this is 14 bytes for the seven characters, 3 for the mark and 120 for the long line:
    // 137 bytes, or 184 Base64 characters. The line breaks in between must not disturb the
    // decoding.
    update().setNotes(GbkCodec::FromUnicode(QStringLiteral("修复了已知问题&&&") + longLine).toStdString());
    EXPECT_EQ(theWebClient.GetUpdateNotes(),
              QStringLiteral("  版本由V2.0.4.0升级到V2.0.5.0.\r\n修复了已知问题\r\n") + longLine);
}

TEST_F(UpdateClientTest, NotesOfAnUnreachableServiceKeepOnlyTheHeader)
{
    server.stop();
    // The fixture has set m_strUpdateVersion, yet the target version in the header is empty: it
    // comes from asking the service, not from that member.
    EXPECT_EQ(theWebClient.GetUpdateNotes(), QStringLiteral("  版本由V2.0.4.0升级到.\r\n"));
}

TEST_F(UpdateClientTest, SplitNotesLinesAppends)
{
    QString out = QStringLiteral("a");
    // Six "&" are two marks and give two line breaks, while the two at the end are no whole mark
    // and stay as text. The "a" already in the output is kept.
    CWebServiceClient::SplitNotesLines(QStringLiteral("b&&&&&&c&&"), out);
    EXPECT_EQ(out, QStringLiteral("ab\r\n\r\nc&&"));
}

TEST_F(UpdateClientTest, DownloadOutcomes)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("setup-download"));
    const QString path = folder + QStringLiteral("/setupV2.0.5.0_1.exe");
    // 300 KiB passes for an announced megabyte, since falling 724 KiB short is tolerated; the size
    // test below shows that 2 MiB short is not.
    const std::string setup(300 * 1024, 'S');
    update().setSetup(setup);

    // A whole answer replaces what was there.
    Write(path, "old");
    EXPECT_EQ(theWebClient.DownloadSetup(path, 1), SetupDownload::Complete);
    EXPECT_EQ(Read(path).toStdString(), setup);
    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->path, "/qvd_update/servlet/zorqInvoiceAgenDownISO");

    // Another status leaves an older file alone.
    Write(path, "old");
    update().setSetup({});
    EXPECT_EQ(theWebClient.DownloadSetup(path, 1), SetupDownload::Failed);
    EXPECT_EQ(Read(path), QByteArray("old"));

    // A body that breaks off is a failure, never a setup program.
    server.setAnswer("/qvd_update/servlet/zorqInvoiceAgenDownISO",
                     standin::ScriptedAnswer::Dropped(standin::ScriptedAnswer::Drop::MidAnswer, setup));
    EXPECT_EQ(theWebClient.DownloadSetup(path, 1), SetupDownload::Failed);
    server.clearAnswers();

    // A stop ends the download while the service is still silent and leaves the older file;
    // the next download, with a token of its own, runs to the end.
    Write(path, "old");
    server.setAnswer("/qvd_update/servlet/zorqInvoiceAgenDownISO", standin::ScriptedAnswer::Raw(setup).after(10min));
    std::stop_source stop;
    // DownloadSetup blocks this thread, so the stop has to come from another one. The thread is
    // declared after the stop source and joins on destruction, so the source outlives its use
    // there.
    std::jthread stopper([&] {
        std::this_thread::sleep_for(300ms);
        stop.request_stop();
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(theWebClient.DownloadSetup(path, 1, stop.get_token()), SetupDownload::Cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);  // far below the service's silence
    EXPECT_EQ(Read(path), QByteArray("old"));
    server.clearAnswers();
    // The setup was emptied for the failing status above, so it has to be given again once the
    // scripted answer is cleared.
    update().setSetup(setup);
    // A stop request cannot be taken back, so the token of the earlier source would cancel this
    // download at once.
    EXPECT_EQ(theWebClient.DownloadSetup(path, 1, std::stop_source().get_token()), SetupDownload::Complete);
    EXPECT_TRUE(Read(path).toStdString() == setup);
}

TEST_F(UpdateClientTest, OnlyASetupOfTheAnnouncedSizeIsKept)
{
    const QString path = testsupport::FreshFolder(QStringLiteral("setup-size")) + QStringLiteral("/setupV2.0.5.0_1.exe");
    constexpr qint64 kMegabyte = 1024 * 1024;
    struct SizeCase {
        const char* name;
        qint64 served;
        QString sizeText;  // the part of the version answer after "#"
        SetupDownload outcome;
    };
    const SizeCase cases[] = {
        {"exactly the announced megabyte", kMegabyte, QStringLiteral("1"), SetupDownload::Complete},
        {"a part of a megabyte more, within the margin", kMegabyte + 50 * 1024, QStringLiteral("1"), SetupDownload::Complete},
        {"less than announced", kMegabyte, QStringLiteral("3"), SetupDownload::Failed},
        {"more than announced: stopped at the margin", 3 * kMegabyte, QStringLiteral("1\r\n"), SetupDownload::Failed},
        {"no size announced", kMegabyte, QStringLiteral("abc"), SetupDownload::Failed},
    };
    // The order of the cases counts: the third starts with the file the second one left, so it
    // also shows that a download of the wrong size takes an older file with it, unlike a failing
    // status, which leaves it alone.
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        update().setSetup(std::string(size_t(c.served), 'S'));
        // Without this the requests of earlier cases would still be counted in the check for zero
        // at the end of the loop.
        server.clearRequests();
        CWebServiceClient::WrittenFile written;
        EXPECT_EQ(theWebClient.DownloadSetup(path, CWebServiceClient::AnnouncedSetupMegabytes(c.sizeText), {}, &written),
                  c.outcome);
        if (c.outcome == SetupDownload::Complete) {
            EXPECT_EQ(written.size, c.served);
            EXPECT_EQ(QFileInfo(path).size(), c.served);
        } else {
            // A file of another size is discarded, never left to be started.
            EXPECT_FALSE(QFile::exists(path));
        }
        // Text without a number announces no size, and the download is refused before the service
        // is asked at all.
        if (c.sizeText == QStringLiteral("abc")) {
            EXPECT_EQ(server.requestCount(), 0u);
        }
    }
}

}  // namespace
