#include "DemoStartWait.h"
#include "PlainCurl.h"
#include "standin/GbkText.h"
#include "standin/LoopbackCertificates.h"
#include "standin/StandinCodec.h"
#include "standin/StandinServer.h"
#include "support/TestEnvironment.h"
#include "support/TestPaths.h"
#include "webservice/TransferScramble.h"

#include "support/HeldAddressSpace.h"
#include "support/Waits.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using standin::ScriptedAnswer;
using standin::StandinCodec;
using standin::StandinServer;
using standintest::CurlAnswer;

namespace {

class StandinServerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test's body from running, so the tests can rely on a
    // listening server with a valid base URL.
    void SetUp() override { ASSERT_TRUE(server.start(&error)) << error; }

    // The base URL already ends in a slash, so the path's own is dropped: "/a" is requested as
    // "/a", not "//a". The path must not be empty, since substr(1) throws on an empty string.
    std::string url(const std::string& path) const { return server.baseUrl() + path.substr(1); }

    // Made anew for each test, so scripted answers, recorded requests and sent counts start from
    // nothing.
    StandinServer server;
    std::string error;
};

// XOR with one fixed key is its own inverse, so the same helper makes the scrambled uploads and
// the bytes expected from a scrambled download. It works on its own copy of the bytes.
std::string Scrambled(std::string bytes)
{
    for (char& c : bytes) c = static_cast<char>(static_cast<unsigned char>(c) ^ webservice::kTransferScrambleKey);
    return bytes;
}

}  // namespace

TEST_F(StandinServerTest, DecodesACodedFormAndRecordsTheRequestExactly)
{
    // The name holds a slash and a plus, so the text must survive a coding whose output may
    // contain neither.
    server.setAnswer("/users/login", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":{"name":"张三/李四+"}})"));
    const std::string body = "account=" + StandinCodec::EncodeValue("张三") + "&pwd=&mome=''&format=json";
    // The base URL is joined here without url(), which leaves a double slash. The answer scripted
    // for "/users/login" must still be found, while the record keeps the target as it was sent.
    const CurlAnswer answer = standintest::PostForm(
        server.baseUrl() + "/users/login", body,
        {"Accept: *,*/*", "Accept-Encoding:*,*", "Content-Type:application/x-www-form-urlencoded", "accessToken;",
         "cookie:sid=abc"});

    ASSERT_EQ(answer.code, CURLE_OK);
    EXPECT_EQ(answer.status, 200);
    // Neither character may appear in the coded body, although plain Base64 uses both.
    EXPECT_EQ(answer.body.find_first_of("+/"), std::string::npos);
    EXPECT_EQ(StandinCodec::DecodeValue(answer.body).value_or(""), R"({"code":0,"msg":"成功","data":{"name":"张三/李四+"}})");

    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    EXPECT_EQ(request->target, "//users/login");
    // The order counts as well as the names. "accessToken;" is curl's way of sending a header with
    // an empty value; written with a colon and nothing after it, curl would leave the header out.
    EXPECT_EQ(request->headerNames(),
              (std::vector<std::string>{"Host", "Accept", "Accept-Encoding", "Content-Type", "accessToken", "cookie",
                                        "Content-Length"}));
    // Header names are looked up without regard to case, and an empty value is told from a missing
    // header, which would give "<absent>".
    EXPECT_EQ(request->header("accesstoken").value_or("<absent>"), "");
    EXPECT_EQ(request->header("Accept-Encoding").value_or(""), "*,*");
    EXPECT_EQ(request->body, body);
    ASSERT_EQ(request->fields.size(), 4u);
    EXPECT_EQ(request->fields[0].name, "account");
    // text() undoes the value coding, while body above stays as sent. An empty pwd is present but
    // empty, and the two quote characters of mome come through unchanged although they were never
    // coded.
    EXPECT_EQ(request->text("account").value_or(""), "张三");
    EXPECT_EQ(request->text("pwd").value_or("<absent>"), "");
    EXPECT_EQ(request->text("mome").value_or(""), "''");
}

TEST_F(StandinServerTest, ScriptsStatusRawBodiesAndQueuedAnswers)
{
    server.setAnswer("/a", ScriptedAnswer::Json(R"({"code":1})"));
    // A queued answer goes before the standing one and is used up by one request: the first gets
    // the 500, the second falls back to the standing JSON.
    server.queueAnswer("/a", ScriptedAnswer::Raw("<html>error</html>", 500));

    const CurlAnswer first = standintest::PostForm(url("/a"), "x=1");
    EXPECT_EQ(first.status, 500);
    EXPECT_EQ(first.body, "<html>error</html>");
    const CurlAnswer second = standintest::PostForm(url("/a"), "x=1");
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(StandinCodec::DecodeValue(second.body).value_or(""), R"({"code":1})");

    EXPECT_EQ(standintest::PostForm(url("/nothing/here"), "").status, 404);
    server.clearAnswers();
    EXPECT_EQ(standintest::PostForm(url("/a"), "").status, 404);
    // Clearing the answers leaves the records alone. Three requests went to "/a" (500, 200, 404),
    // and they are found under "//a" too, so the number of leading slashes does not matter here.
    EXPECT_EQ(server.requestsFor("//a").size(), 3u);
}

TEST_F(StandinServerTest, APassThroughEntryLetsTheHandlerAnswerItsTurn)
{
    server.addHandler("/h", [](const standin::RecordedRequest&, standin::ServiceContext&) {
        return standin::Reply::Status(200, "handled");
    });
    server.setAnswer("/h", ScriptedAnswer::Raw("standing", 201));
    // The queue is served in order: the pass-through hands the first request to the handler, past
    // the standing answer as well, and the second gets the 500. With the queue empty the standing
    // 201 answers, ahead of the handler.
    server.queueAnswer("/h", ScriptedAnswer::PassThrough());
    server.queueAnswer("/h", ScriptedAnswer::Raw("failed", 500));

    const CurlAnswer first = standintest::PostForm(url("/h"), "");
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "handled");
    EXPECT_EQ(standintest::PostForm(url("/h"), "").status, 500);
    EXPECT_EQ(standintest::PostForm(url("/h"), "").status, 201);
}

TEST_F(StandinServerTest, DropsConnectionsAsScripted)
{
    server.setAnswer("/before", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::BeforeAnswer));
    server.setAnswer("/mid", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer));
    // curl tells the two drops apart: a connection closed before any byte gives GOT_NOTHING, one
    // closed short of the announced body length gives PARTIAL_FILE.
    EXPECT_EQ(standintest::PostForm(url("/before"), "").code, CURLE_GOT_NOTHING);
    EXPECT_EQ(standintest::PostForm(url("/mid"), "").code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(server.answersSentFor("/before") + server.answersSentFor("/mid"), 0u);
}

TEST_F(StandinServerTest, DelaysButStopsWithoutWaitingForTheDelay)
{
    server.setAnswer("/slow", ScriptedAnswer::Json("{}").after(300ms));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(standintest::PostForm(url("/slow"), "").status, 200);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_EQ(server.answersSentFor("/slow"), 1u);

    // A held answer counts as sent only once it went out; one the stop cut off never does.
    server.setAnswer("/slow", ScriptedAnswer::Json("{}").after(30s));
    // The request blocks until it is answered or cut off, so it needs its own thread while this
    // one stops the server.
    std::thread client([&] { standintest::PostForm(url("/slow"), ""); });
    // The count covers the whole test: the 300 ms request was the first, this is the second.
    // Without the wait, stop() could come before the server had the request, and no held answer
    // would be tested.
    ASSERT_TRUE(server.waitForRequests(2, 5s));
    EXPECT_EQ(server.answersSentFor("/slow"), 1u);
    const auto stopStart = std::chrono::steady_clock::now();
    server.stop();
    // Joined inside the measured time, so the stop must release the waiting client as well. The 5
    // s bound lies far below the 30 s delay.
    client.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopStart, 5s);
    EXPECT_EQ(server.answersSentFor("/slow"), 1u);
}

TEST_F(StandinServerTest, RecordsMultipartPartsWithGbkNamesAndUnscrambledFiles)
{
    const std::string gbkName = standin::Utf8ToGbk("发票_Mi.jpg").value();
    // The length is given because the bytes include a zero, at which a plain C string would end
    // after two bytes instead of eight.
    const std::string image = std::string("\xff\xd8\x00\x01jpeg", 8);
    const std::string gbkText = standin::Utf8ToGbk("扫描").value();
    const CurlAnswer answer = standintest::PostMultipart(
        url("/agent/bill/invoice/uploadAnnex"),
        {{"files", gbkName, Scrambled(image)}, {"files", "b_Mi.png", Scrambled("png")}},
        {{"bid", StandinCodec::EncodeValue("7")}, {"origFileName", gbkText}}, true);
    ASSERT_EQ(answer.code, CURLE_OK);

    const auto request = server.lastRequest();
    ASSERT_TRUE(request);
    // Two files and two fields, in the order sent, which puts bid at index 2.
    ASSERT_EQ(request->parts.size(), 4u);
    const auto files = request->files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0]->name, "files");
    // The name is kept twice: the GBK bytes as received and the same name in UTF-8.
    EXPECT_EQ(files[0]->fileNameBytes, gbkName);
    EXPECT_EQ(files[0]->fileName, "发票_Mi.jpg");
    EXPECT_EQ(files[0]->unscrambled, image);
    EXPECT_EQ(files[1]->fileName, "b_Mi.png");
    EXPECT_EQ(files[1]->unscrambled, "png");
    EXPECT_EQ(request->parts[2].name, "bid");
    EXPECT_EQ(request->text("bid").value_or(""), "7");
    // This field was sent as bare GBK and bid as a coded value; text() gives readable UTF-8 for
    // both.
    EXPECT_EQ(request->text("origFileName").value_or(""), "扫描");
}

TEST_F(StandinServerTest, ServesStoredFilesPlainAndScrambled)
{
    server.context().files.put("/img/a b&c=d.jpg", "plain bytes");
    server.context().files.put("/img/s.jpg", "secret", true);
    server.context().files.put("/download/invoiceTemplate", "xlsx");

    // The ampersand and equals sign of the stored name are percent-encoded, or the form would be
    // split inside the name. The next request sends its slashes bare, which works too.
    const CurlAnswer plain = standintest::PostForm(url("/download/downloadImg"), "fileName=%2Fimg%2Fa%20b%26c%3Dd.jpg");
    EXPECT_EQ(plain.status, 200);
    EXPECT_EQ(plain.body, "plain bytes");
    // The file was stored with the flag set, so its bytes go out scrambled.
    EXPECT_EQ(standintest::PostForm(url("/download/downloadImg"), "fileName=/img/s.jpg").body, Scrambled("secret"));
    EXPECT_EQ(standintest::PostForm(url("/download/downloadImg"), "fileName=/img/none.jpg").status, 404);
    EXPECT_EQ(standintest::Get(url("/download/invoiceTemplate")).body, "xlsx");
    EXPECT_EQ(standintest::PostForm(url("/download/excelTemplate"), "mome=''&format=json").status, 404);
}

TEST_F(StandinServerTest, AnswersTheUpdateServicePaths)
{
    server.context().update.setVersionAnswer("V2.0.5.0_1#35");
    server.context().update.setNotes(standin::Utf8ToGbk("第一行&&&第二行").value());
    EXPECT_EQ(standintest::PostForm(url("/qvd_update/servlet/zorqInvoiceAgenQuery"), "version=setupV2.0.4.0&mome=''&format=json").body,
              "V2.0.5.0_1#35");
    std::string notes = standintest::PostForm(url("/qvd_update/servlet/zorqInvoiceAgenGetTxt"), "").body;
    // The notes travel as Base64 around GBK text, so both layers are undone here; the version
    // answer above is plain text.
    EXPECT_EQ(standin::GbkToUtf8(StandinCodec::FromBase64(notes).value_or("")).value_or(""), "第一行&&&第二行");
    // Until a setup is stored the path answers 404. Storing one while the server runs takes effect
    // on the next request.
    EXPECT_EQ(standintest::Get(url("/qvd_update/servlet/zorqInvoiceAgenDownISO")).status, 404);
    server.context().update.setSetup("MZ setup");
    EXPECT_EQ(standintest::Get(url("/qvd_update/servlet/zorqInvoiceAgenDownISO")).body, "MZ setup");
}

TEST(StandinTls, ServesHttpsWithAPrivateCa)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("tls"));
    standin::LoopbackCertificates certificates;
    std::string error;
    ASSERT_TRUE(standin::LoopbackCertificates::Create(folder.toStdString(), &certificates, &error)) << error;
    standin::StandinConfig config;
    config.tlsCertFile = certificates.certFile;
    config.tlsKeyFile = certificates.keyFile;
    StandinServer server(config);
    ASSERT_TRUE(server.start(&error)) << error;
    server.setAnswer("/t", ScriptedAnswer::Json("{}"));
    // rfind from position 0 can match only at the start, so this is a prefix check.
    EXPECT_EQ(server.baseUrl().rfind("https://127.0.0.1:", 0), 0u);

    // Without the CA the certificate is refused; with it alone the request goes through.
    EXPECT_EQ(standintest::PostForm(server.baseUrl() + "t", "").code, CURLE_PEER_FAILED_VERIFICATION);
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, (server.baseUrl() + "t").c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, certificates.caFile.c_str());
    // Turns off the default certificate directory, so that the verification rests on the CA file
    // set above.
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
    // The plus turns the lambda into a plain function pointer, which a variadic call needs.
    // Returning the full byte count tells curl that all was taken; any other count aborts the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* t) {
        static_cast<std::string*>(t)->append(d, s * n);
        return s * n;
    });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
    curl_easy_cleanup(curl);
    EXPECT_EQ(StandinCodec::DecodeValue(body).value_or(""), "{}");
}

TEST(StandinExecutable, PrintsItsPortAndServesUntilTerminated)
{
    QProcess process;
    process.start(testpaths::BinDir() + QStringLiteral("/talvorium-standin"), {"--port", "0", "--demo"});
    ASSERT_TRUE(process.waitForStarted(5000));
    // The port is printed only when the program is ready, and --demo makes it load its data set,
    // hence the longer wait.
    ASSERT_TRUE(process.waitForReadyRead(standintest::kDemoSetMs));
    const int port = QString::fromUtf8(process.readLine()).trimmed().toInt();
    // toInt() gives 0 for a line that is not a number, so this also catches unexpected output.
    ASSERT_GT(port, 0);
    const CurlAnswer answer = standintest::PostForm("http://127.0.0.1:" + std::to_string(port) +
                                                        "/qvd_update/servlet/zorqInvoiceAgenQuery", "");
    EXPECT_EQ(answer.status, 200);
    // Sends SIGTERM, on which the program must end by itself within five seconds and with exit
    // code 0.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 0);
}

namespace {

// Set by the parent test to any non-empty value; without it the child test skips itself in an
// ordinary run.
constexpr char kThreadlessChild[] = "TALVORIUM_STANDIN_THREADLESS_CHILD";

// Connects to the port on loopback, sends a request and reads until the server closes the
// connection; what it answered.
std::string AskRaw(unsigned short port)
{
    // The failures to get a socket or a connection return texts of their own, so that an empty
    // result is not mistaken for them.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return "no socket";
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // "Connection: close" makes the server end the connection after an answer; otherwise the
        // read loop below would wait on a connection kept open.
        static const char kRequest[] = "GET /nothing HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
        if (::write(fd, kRequest, sizeof kRequest - 1) == ssize_t(sizeof kRequest - 1)) {
            char piece[512];
            // Ends at 0, the orderly close, and at -1, so a connection reset without an answer
            // also gives an empty string.
            for (ssize_t got; (got = ::read(fd, piece, sizeof piece)) > 0;)
                answer.append(piece, size_t(got));
        }
    } else {
        answer = "not connected";
    }
    ::close(fd);
    return answer;
}

}  // namespace

// Run only as the child of the test below: the memory this process may map is held to what it
// has, so no thread can be created, while connections come in.
TEST(StandinThreadlessChild, ClosesConnectionsItCannotServeAndServesOnceItCan)
{
    if (qEnvironmentVariableIsEmpty(kThreadlessChild))
        GTEST_SKIP() << "runs as a child of ServesOnAfterAConnectionGotNoThread";
    StandinServer server;
    std::string error;
    // Started before the memory is held, so that the server's own start is not affected by the
    // limit.
    ASSERT_TRUE(server.start(&error)) << error;
    std::string unserved[3];
    {
        // Room for small allocations, none for a thread's stack.
        testsupport::HeldAddressSpace held(rlim_t(1) << 20);
        ASSERT_TRUE(held.Held());
        for (std::string& answer : unserved)
            answer = AskRaw(server.port());
    }
    // Twelve characters are enough for a status line such as "HTTP/1.1 404"; a connection closed
    // unanswered prints "[]", the exact text the parent counts.
    for (const std::string& answer : unserved)
        std::printf("threadless answer: [%s]\n", answer.substr(0, 12).c_str());
    // The hold ended with the block above, so the same server can create a thread again and must
    // answer.
    const CurlAnswer served = standintest::PostForm(server.baseUrl() + "qvd_update/servlet/zorqInvoiceAgenQuery", "");
    std::printf("served %ld\n", served.status);
    std::fflush(stdout);
}

// A connection the stand-in has no thread for (memory or threads run out) is closed unanswered
// and the server goes on: what its accept loop threw ended the whole process.
TEST(StandinServerThreads, ServesOnAfterAConnectionGotNoThread)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kThreadlessChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Runs this same binary; the filter must keep matching the child's suite name, or no test
    // would run in it.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StandinThreadlessChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    const bool ended = child.waitForFinished(testsupport::kPatientMs);
    // A child that hangs is killed and collected first, so that its output can still be read and
    // shown with the failure.
    if (!ended)
        child.kill(), child.waitForFinished();
    const QByteArray said = child.readAllStandardOutput();
    EXPECT_TRUE(ended);
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().right(400).constData();
    EXPECT_EQ(child.exitCode(), 0) << said.right(2000).constData();
    // A skipped child would also exit with 0, so these printed lines are what proves that it ran
    // and that all three connections went unanswered.
    EXPECT_EQ(said.count("threadless answer: []"), 3) << said.constData();
    EXPECT_TRUE(said.contains("served 200")) << said.constData();
}
