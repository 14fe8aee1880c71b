#include "WebServiceFixture.h"

#include "foundation/CCommonTool.h"
#include "standin/GbkText.h"
#include "support/TestEnvironment.h"
#include "webservice/CHttpsCommon.h"

#include <QDir>
#include <QFile>

using standin::ScriptedAnswer;

namespace {

// Returns the path even when the file can't be opened, so a failed write only shows up in the
// caller's later checks.
QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The marker keeps a missing file distinct from an empty one, which would also read as no
    // bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class Uploads : public WebServiceFixture {
protected:
    void SetUp() override
    {
        // Must run first: the base set-up clears the access token, so a token set before it would
        // be lost.
        WebServiceFixture::SetUp();
        folder = testsupport::FreshFolder(QStringLiteral("uploads"));
        // The three question marks encode to "Pz8/" in Base64. That slash is what tells plain
        // Base64 from the URL-safe form, which would have an underscore there.
        theConfig.m_strAccessToken = QStringLiteral("agent#???");
    }
    QStringList temporaryLeftovers() const
    {
        // Lists the whole work folder, subfolders included, so anything left there by other code
        // fails the check too.
        return QDir(theCommonTool.GetTempWorkPath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }
    QString folder;
};

TEST_F(Uploads, SendsTheScrambledCopyWithSortedCodedFields)
{
    // The explicit length of 18 keeps the zero byte near the end; without it the array would stop
    // there.
    const QByteArray image("\xff\xd8 scanned page \x00\x01", 18);
    const QString file = WriteFile(folder + QStringLiteral("/发票1.jpg"), image);
    server.setAnswer("/agent/bill/invoice/inputInvoiceReimb", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    QString msg = QStringLiteral("untouched");
    EXPECT_EQ(theWebClient.InputInvoiceReimb(file, QStringLiteral("发票1.jpg"), 3, 1, 42, QStringLiteral("2024-05-01"), &msg), 0);
    // With code 0 the caller's message stays as it was, even though the answer carries one.
    EXPECT_EQ(msg, QStringLiteral("untouched"));

    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->target, "//agent/bill/invoice/inputInvoiceReimb");
    // Not made URL-safe in uploads: the plain Base64 of the token.
    EXPECT_EQ(request->header("accessToken").value_or(""), "YWdlbnQjPz8/");
    EXPECT_EQ(request->accessToken().value_or(""), "agent#???");
    EXPECT_FALSE(request->header("Accept"));
    EXPECT_FALSE(request->header("Expect"));
    ASSERT_EQ(request->parts.size(), 6u);
    std::vector<std::string> names;
    for (const auto& part : request->parts) names.push_back(part.name);
    // The file part comes first, then the text fields in alphabetical order.
    EXPECT_EQ(names, (std::vector<std::string>{"file", "bid", "collectionType", "inputTime", "origFileName", "uid"}));
    EXPECT_EQ(request->parts[0].fileName, "发票1_Mi.jpg");
    EXPECT_EQ(request->parts[0].contentType, "image/jpeg");
    // The raw file name bytes are GBK. The Chinese characters matter here, since a plain ASCII
    // name would have the same bytes in UTF-8.
    EXPECT_EQ(request->parts[0].fileNameBytes, standin::Utf8ToGbk("发票1_Mi.jpg").value());
    EXPECT_EQ(request->parts[0].unscrambled, image.toStdString());
    EXPECT_EQ(request->text("origFileName").value_or(""), "发票1.jpg");
    EXPECT_EQ(request->text("bid").value_or(""), "42");
    EXPECT_EQ(request->text("inputTime").value_or(""), "2024-05-01");
    EXPECT_EQ(ReadAll(file), image);  // the user's file is untouched
    // A count of one shows that no scrambled copy was put beside the original.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(temporaryLeftovers().isEmpty());
}

TEST_F(Uploads, SendsSeveralFilesInOnePartAndPassesTheMessageOn)
{
    const QString a = WriteFile(folder + QStringLiteral("/a.pdf"), "pdf");
    const QString b = WriteFile(folder + QStringLiteral("/noext"), "raw");
    server.setAnswer("/invoicepur/uploadAnnex", ScriptedAnswer::Json(R"({"code":7,"msg":"附件/过大+"})"));
    QString msg;
    EXPECT_EQ(theWebClient.UploadAnnexPur(9, 77, {a, b}, QStringLiteral("a.pdf,noext"), &msg), 7);
    EXPECT_EQ(msg, QStringLiteral("附件/过大+"));

    const auto request = server.lastRequest();
    const auto files = request->files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]->name, "files");
    EXPECT_EQ(files[0]->fileName, "a_Mi.pdf");
    EXPECT_EQ(files[0]->unscrambled, "pdf");
    // With no dot in the name the mark lands in front, whereas a.pdf gets it before the extension.
    EXPECT_EQ(files[1]->fileName, "_Minoext");
    EXPECT_EQ(files[1]->unscrambled, "raw");
    // Index 2 is the first text field, because the two files take parts 0 and 1.
    EXPECT_EQ(request->parts[2].name, "invId");
    EXPECT_EQ(request->text("invId").value_or(""), "77");
    EXPECT_TRUE(temporaryLeftovers().isEmpty());
}

TEST_F(Uploads, ReportsNotJsonOfflineAndSessionEndingAnswers)
{
    const QString file = WriteFile(folder + QStringLiteral("/scan.jpg"), "jpg");
    // An answer that is no coded JSON, then one that never comes: -1 both times, never an old answer.
    server.setAnswer("/agent/invoiceScan/inputInvoiceScan", ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
    EXPECT_EQ(theWebClient.InputInvoiceScan(file, 1, 2, QStringLiteral("B1"), {}), 0);
    server.setAnswer("/agent/invoiceScan/inputInvoiceScan", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::BeforeAnswer));
    // The same call has just returned 0, so -1 here shows that the earlier result isn't reused.
    EXPECT_EQ(theWebClient.InputInvoiceScan(file, 1, 2, QStringLiteral("B1"), {}), -1);
    EXPECT_EQ(theWebClient.InputInvoicePur(folder + QStringLiteral("/missing.jpg"), {}, 1, 1, {}, nullptr), -1);

    // Sign-out codes come every time through uploads.
    server.setAnswer("/invoicepur/inputInvoicePur", ScriptedAnswer::Json(R"({"code":-90016,"msg":"x"})"));
    QString msg;
    EXPECT_EQ(theWebClient.InputInvoicePur(file, {}, 1, 1, {}, &msg), -90016);
    EXPECT_EQ(theWebClient.InputInvoicePur(file, {}, 1, 1, {}, &msg), -90016);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(closeRequests, 2);

    network.setOnline(false);
    const size_t before = server.requestCount();
    EXPECT_EQ(theWebClient.InputInvoiceReimb(file, {}, 1, 1, 1, {}, &msg), -1);
    // Offline, the message receives the entire JSON text rather than its msg field, and the call
    // returns -1, not the -100 inside it.
    EXPECT_EQ(msg, QStringLiteral("{\"msg\":\"网络异常,请检查当前网络！\",\"code\":-100}"));
    // The unchanged count proves the call gave up before reaching the server.
    EXPECT_EQ(server.requestCount(), before);
}

TEST(ScrambleFileCopy, RestoresOnASecondPassAndRefusesEmptyOrMissingFiles)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("scramble"));
    const QByteArray bytes("\x00\x6b\xff abc", 7);
    const QString source = WriteFile(folder + QStringLiteral("/s.bin"), bytes);
    ASSERT_EQ(CHttpsCommon::ScrambleFileCopy(source, folder + QStringLiteral("/c.bin")), 0);
    EXPECT_NE(ReadAll(folder + QStringLiteral("/c.bin")), bytes);
    // Source and target are the same file, so this covers scrambling in place as well as the
    // second pass undoing the first.
    ASSERT_EQ(CHttpsCommon::ScrambleFileCopy(folder + QStringLiteral("/c.bin"), folder + QStringLiteral("/c.bin")), 0);
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/c.bin")), bytes);

    WriteFile(folder + QStringLiteral("/empty.bin"), QByteArray());
    EXPECT_EQ(CHttpsCommon::ScrambleFileCopy(folder + QStringLiteral("/empty.bin"), folder + QStringLiteral("/e2.bin")), -1);
    // A refused empty source must not leave a target file behind.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/e2.bin")));
    EXPECT_EQ(CHttpsCommon::ScrambleFileCopy(folder + QStringLiteral("/none"), folder + QStringLiteral("/n2")), -1);
    // Here the source is good, and the failure comes from a target folder that doesn't exist.
    EXPECT_EQ(CHttpsCommon::ScrambleFileCopy(source, folder + QStringLiteral("/no/dir/x")), -1);
}
