/*
 * Drives the client's HTTP transport against a server on the loopback interface. A test sets an
 * answer for a path, sends through theWebClient or straight through CurlExchange, and checks the
 * text or code that comes back, often along with what the server recorded. Failed posts mostly
 * surface as an empty string, which EndpointAnswer turns into a result code; a late answer gets a
 * code of its own. The client, theConfig, the transfer limits and the environment outlive a single
 * test, so a changed limit or variable has to be put back before the next test runs.
 */
#include "WebServiceFixture.h"

#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "foundation/CJsonParsing.h"
#include "standin/LoopbackCertificates.h"
#include "support/ClosedPort.h"
#include "support/TestEnvironment.h"
#include "webservice/CurlExchange.h"
#include "webservice/EndpointAnswer.h"
#include "webservice/TransferLimits.h"

#include <QFile>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <stop_token>
#include <thread>

using namespace std::chrono_literals;
using standin::ScriptedAnswer;

namespace {

// For the calls that take a whole address, such as HttpPost; PostForm takes the path alone and
// adds the base itself.
QString Url(const standin::StandinServer& server, const char* path)
{
    return QString::fromStdString(server.baseUrl()) + QLatin1String(path);
}

// A file that cannot be opened gives a marker text, so a comparison can tell it from a file that
// exists but is empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

using testsupport::FreePortNobodyListensOn;

}  // namespace

using Transport = WebServiceFixture;

TEST_F(Transport, SendsTheFormWithItsHeadersInOrderAndDecodesTheAnswer)
{
    server.setAnswer("/users/logout", ScriptedAnswer::Json(R"({"code":0,"msg":"成功","data":"a/b+c"})"));
    const QString body = CWebServiceClient::FormBody({{"name", CWebServiceClient::CodedValue(QStringLiteral("张三"))},
                                                      {"empty", QString()}});
    EXPECT_EQ(theWebClient.PostForm("/users/logout", body), R"({"code":0,"msg":"成功","data":"a/b+c"})");

    auto request = server.lastRequest();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "POST");
    // The base ends in a slash and the path starts with one, so the target carries two. The answer
    // set for the single-slash path is still found.
    EXPECT_EQ(request->target, "//users/logout");
    // The whole list is compared, so an added, dropped or moved header fails the test.
    EXPECT_EQ(request->headerNames(), (std::vector<std::string>{"Host", "Accept", "Accept-Encoding", "Accept-Language",
                                                                "Content-Type", "accessToken", "Content-Length"}));
    EXPECT_EQ(request->header("Accept").value_or(""), "*,*/*");
    EXPECT_EQ(request->header("Accept-Encoding").value_or(""), "*,*");
    EXPECT_EQ(request->header("Accept-Language").value_or(""), "zh-cn");
    EXPECT_EQ(request->header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    // The header is sent with no value before sign-in; the fallback text tells that apart from a
    // header that is not there.
    EXPECT_EQ(request->header("accessToken").value_or("<absent>"), "");
    EXPECT_EQ(request->body, body.toStdString());
    EXPECT_EQ(request->text("name").value_or(""), "张三");
    EXPECT_EQ(request->field("empty")->value, "");

    // After sign-in the token travels coded; the cookie only while a session id is set.
    theConfig.m_strAccessToken = QStringLiteral("agent#???");
    theWebClient.SetSessionId("s1d");
    theWebClient.PostForm("/users/logout", body);
    request = server.lastRequest();
    EXPECT_EQ(request->header("accessToken").value_or(""), "YWdlbnQjPz8-");
    EXPECT_EQ(request->accessToken().value_or(""), "agent#???");
    // Index 6 is the place right after accessToken, where Content-Length stood in the first
    // request.
    EXPECT_EQ(request->headerNames().at(6), "cookie");
    EXPECT_EQ(request->header("cookie").value_or(""), "sid=s1d");
    // Clearing the id removes the cookie header altogether, unlike accessToken, which stays and is
    // sent empty.
    theWebClient.SetSessionId({});
    theWebClient.PostForm("/users/logout", body);
    EXPECT_FALSE(server.lastRequest()->header("cookie"));
    // One connection carried all three requests of this thread.
    EXPECT_EQ(server.connectionCount(), 1);
}

TEST_F(Transport, OfflineGivesTheFixedAnswerWithoutTraffic)
{
    network.setOnline(false);
    const std::string answer = theWebClient.PostForm("/users/logout", QStringLiteral("mome=''&format=json"));
    // The client makes up this answer itself in the shape of a service answer, so callers can
    // parse it like any other and read the code -100.
    EXPECT_EQ(answer, "{\"msg\":\"网络异常,请检查当前网络！\",\"code\":-100}");
    CJsonParsing json;
    ASSERT_TRUE(json.Parse(answer));
    EXPECT_EQ(json.GetInt("code"), -100);
    EXPECT_EQ(theWebClient.HttpPostToFile(Url(server, "/download/excelTemplate"), {}, "x", 5000), 1);
    // Covers both calls above: the post and the download to a file each gave up before reaching
    // the server.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(Transport, AssemblesLargeAnswersAndFailsNonCodedOnesAsNotJson)
{
    // Long enough that the body need not arrive in one piece, so the client has to join the parts
    // before decoding.
    const std::string big = R"({"code":0,"msg":")" + std::string(9000, 'x') + "\"}";
    server.setAnswer("/big", ScriptedAnswer::Json(big));
    EXPECT_EQ(theWebClient.PostForm("/big", {}), big);

    server.setAnswer("/error", ScriptedAnswer::Raw("<html>Internal Server Error</html>", 500));
    // Raw sends the text without the coding the client expects. Valid JSON at its end must not be
    // picked out of a body that does not decode as a whole.
    server.setAnswer("/plain", ScriptedAnswer::Raw("not base64 at all {\"code\":0}"));
    for (const char* path : {"/error", "/plain", "/missing"}) {
        CJsonParsing json;
        EXPECT_FALSE(json.Parse(theWebClient.PostForm(path, {}))) << path;
    }
}

TEST_F(Transport, AnswersComeBackAsTheirUtf8TextWithBrokenSequencesReplaced)
{
    // The last case gives its length, 13 bytes, because a plain literal would end at the NUL and
    // lose the rest.
    const std::string cases[] = {
        R"({"code":0,"msg":"成功","data":[{"name":"办公用品"}]})",
        "{\"msg\":\"a\xE6\x88\"}",         // a cut-off character
        "{\"msg\":\"\xFF\xFEz\"}",             // bytes UTF-8 never has
        "\xEF\xBB\xBF{\"code\":0}",             // a byte-order mark
        std::string("{\"msg\":\"a\0b\"}", 13),  // a NUL inside
    };
    for (const std::string& text : cases) {
        server.setAnswer("/t", ScriptedAnswer::Json(text));
        // The expected text takes the same trip through QString and back, which puts the
        // replacement character where the UTF-8 is broken.
        EXPECT_EQ(theWebClient.PostForm("/t", {}), QString::fromStdString(text).toStdString()) << text;
    }
}

TEST_F(Transport, SessionEndingAnswersShowTheirBoxOncePerRunThroughTheFormPoster)
{
    server.setAnswer("/a", ScriptedAnswer::Json(R"({"code":-90017,"msg":"x"})"));
    const std::string answer = theWebClient.PostForm("/a", {});
    EXPECT_EQ(answer, R"({"code":-90017,"msg":"x"})");  // the answer still reaches the endpoint
    theWebClient.PostForm("/a", {});
    // A different session-ending code, yet no second box follows: one box shown silences the
    // others too, not just repeats of the same code.
    server.setAnswer("/a", ScriptedAnswer::Json(R"({"code":-90016})"));
    theWebClient.PostForm("/a", {});
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("账号已登录过期，请重新登录")});
    EXPECT_EQ(boxes.requests().at(0).caption, QStringLiteral("Talvorium"));
    EXPECT_EQ(boxes.requests().at(0).flags, unsigned(platform::MsgOk | platform::MsgIconError));
    // The three answers together ask the application to close once, in step with the single box.
    EXPECT_EQ(closeRequests, 1);
}

TEST_F(Transport, TheLoggingPosterRepeatsSignOutBoxesAndLogsEveryStatus)
{
    theConfig.m_nIsWriteLog = 1;
    // The counts at the end cover the whole log, so entries from earlier runs must go first.
    QFile::remove(theCommonTool.GetLogFilePath());
    server.setAnswer("/common/gettitle", ScriptedAnswer::Json(R"({"code":-900160})"));  // a text search: counts as -90016
    const QString url = Url(server, "/common/gettitle");
    theWebClient.HttpPostWithLog(url, {});
    theWebClient.HttpPostWithLog(url, {});
    server.setAnswer("/common/gettitle", ScriptedAnswer::Json(R"({"code":-90020})"));
    theWebClient.HttpPostWithLog(url, {});
    theWebClient.HttpPostWithLog(url, {});
    // Each -90016 answer brings its box again, but the second -90020 answer adds none.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("账号已在其他地方登陆"), QStringLiteral("账号已在其他地方登陆"),
                                          QStringLiteral("用户权限已变更")}));
    // Two requests come from the -90016 answers and one from the first -90020; the repeated -90020
    // asks for nothing.
    EXPECT_EQ(closeRequests, 3);
    server.setAnswer("/common/gettitle", ScriptedAnswer::Raw("{}", 500));
    theWebClient.HttpPostWithLog(url, {});
    server.setAnswer("/common/gettitle", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer));
    // A body cut off midway is dropped whole, so the caller gets an empty string and no fragment.
    EXPECT_EQ(theWebClient.HttpPostWithLog(url, {}), "");

    const QByteArray raw = ReadAll(theCommonTool.GetLogFilePath());
    // The log is UTF-16, two bytes to a unit, hence half the byte count as the length.
    const QString log = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
    // Four sign-out answers plus the one cut midway, whose status had already arrived, make five.
    // The line is written for successful statuses as well, despite its wording.
    EXPECT_EQ(log.count(QStringLiteral("POST出错，错误码：200\r\n")), 5);
    EXPECT_EQ(log.count(QStringLiteral("POST出错，错误码：500\r\n")), 1);
}

TEST_F(Transport, FailuresEndPromptlyAndCleanly)
{
    server.setAnswer("/slow", ScriptedAnswer::Json("{}").after(10min));
    server.setAnswer("/cut", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::MidAnswer));
    server.setAnswer("/gone", ScriptedAnswer::Dropped(ScriptedAnswer::Drop::BeforeAnswer));

    auto start = std::chrono::steady_clock::now();
    // The limit of 5,000 ms is passed per call, and running into it gives the code for a late
    // answer, not the plain failure of the cases below.
    EXPECT_EQ(webservice::EndpointAnswer(theWebClient.HttpPost(Url(server, "/slow"), {}, 5000)).result(), kNoTimelyAnswerCode);
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound shows that the wait really ran to its limit; 100 ms are left for timer
    // inaccuracy.
    EXPECT_GE(waited, 4900ms);
    EXPECT_LT(waited, 60s);  // the 5 s limit ended it, far below the answer's minutes

    // Losing the connection in the middle of an answer and losing it before the answer look the
    // same to the caller: an empty string.
    EXPECT_EQ(theWebClient.PostForm("/cut", {}), "");
    EXPECT_EQ(theWebClient.PostForm("/gone", {}), "");
    // The transport recovers: the next request on the same thread goes through.
    server.setAnswer("/ok", ScriptedAnswer::Json("{\"code\":0}"));
    EXPECT_EQ(theWebClient.PostForm("/ok", {}), "{\"code\":0}");

    // A refused connection fails at once; a bad URL never leaves the machine.
    const int closedPort = FreePortNobodyListensOn();
    // Without a real port number the address below would be malformed, and the test would no
    // longer show a refused connection.
    ASSERT_GT(closedPort, 0);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(theWebClient.HttpPost(QStringLiteral("http://127.0.0.1:%1//users/login").arg(closedPort), {}, 600000), "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);  // far below the 10 min the call would wait
    EXPECT_EQ(theWebClient.HttpPost(QStringLiteral("not a url"), {}, 5000), "");
    EXPECT_EQ(theWebClient.HttpPost(QStringLiteral("ftp://127.0.0.1/x"), {}, 5000), "");
}

// A service that took the connection but did not answer within the bounds is told apart from
// one that refused it: each has its own code and its own words, whatever bound ended the wait.
TEST_F(Transport, AServiceThatDoesNotAnswerInTimeIsToldApartFromOneThatRefuses)
{
    server.setAnswer("/hung", ScriptedAnswer::Json("{}").after(10min));
    const int closedPort = FreePortNobodyListensOn();
    ASSERT_GT(closedPort, 0);

    // Here the per-call limit of one second ends the wait, well before the normal limit for the
    // whole exchange matters.
    const int hung = webservice::EndpointAnswer(theWebClient.HttpPost(Url(server, "/hung"), {}, 1000)).result();
    EXPECT_EQ(hung, kNoTimelyAnswerCode);
    // Starts from the limits in force and changes one value, so the others stay as they were.
    const webservice::TransferLimits shortWhole = [] {
        webservice::TransferLimits limits = webservice::CurrentTransferLimits();
        limits.postTotal = 1500ms;
        return limits;
    }();
    const webservice::TransferLimits before = webservice::SetTransferLimits(shortWhole);
    // The per-call limit is now ten minutes, which leaves the whole-exchange limit of 1.5 s to end
    // the wait. The code must be the same as for the other bound.
    const int hungWhole = webservice::EndpointAnswer(theWebClient.HttpPost(Url(server, "/hung"), {}, 600000)).result();
    // Put back before the checks, since the short limit would otherwise carry over into later
    // transfers.
    webservice::SetTransferLimits(before);
    EXPECT_EQ(hungWhole, kNoTimelyAnswerCode);

    const int refused = webservice::EndpointAnswer(
                            theWebClient.HttpPost(QStringLiteral("http://127.0.0.1:%1/agent/bill/getBill").arg(closedPort), {}, 5000))
                            .result();
    // A refused connection leaves an empty body, and EndpointAnswer reads that as -1.
    EXPECT_EQ(refused, -1);
    EXPECT_EQ(AnswerFailureText(refused, QString()), QStringLiteral("连接失败:请检查您的网络连接！"));
    const QString late = AnswerFailureText(hung, QString());
    EXPECT_TRUE(late.contains(QStringLiteral("没有及时应答"))) << late.toStdString();
    // Callers that care only whether an answer arrived can use NoAnswerCame, which covers both
    // codes.
    EXPECT_TRUE(NoAnswerCame(hung) && NoAnswerCame(refused));
    // The answer's own message still wins where the service gave one.
    EXPECT_EQ(AnswerFailureText(hung, QStringLiteral("服务繁忙")), QStringLiteral("服务繁忙"));
}

TEST_F(Transport, AJobsStopEndsItsTransferAtOnceEvenWhileNoByteMoves)
{
    server.setAnswer("/slow", ScriptedAnswer::Json("{}").after(10min));
    struct StopCase {
        const char* name;
        bool stopBeforeStart;
        bool throughJobScope;  // the endpoint method takes no token; the job lends it
    };
    const StopCase cases[] = {
        {"requested before the start", true, false},
        {"requested while the service is silent", false, false},
        {"the job's stop lent to an endpoint method", false, true},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The server counts over all the cases, so each case looks at the difference from here.
        const size_t requestsBefore = server.requestCount();
        std::stop_source stop;
        if (c.stopBeforeStart) stop.request_stop();
        // The thread refers to stop, which is declared before it. Locals are destroyed in reverse
        // order, so the thread is joined while stop still exists.
        std::jthread stopper([&] {
            if (!c.stopBeforeStart) {
                // The pause lets the request reach the server first, so the stop meets a transfer
                // that is already waiting for its answer.
                std::this_thread::sleep_for(300ms);
                stop.request_stop();
            }
        });
        const auto start = std::chrono::steady_clock::now();
        if (c.throughJobScope) {
            // PostForm has no parameter for a token. The scope offers it to the transfers of this
            // thread for as long as the scope lives.
            webservice::TransferStopScope scope(stop.get_token());
            EXPECT_EQ(theWebClient.PostForm("/slow", {}), "");
        } else {
            webservice::HttpRequestSpec spec;
            spec.url = Url(server, "/slow").toStdString();
            // Five minutes without a byte are allowed, so a return within the 60 s checked below
            // must come from the stop.
            spec.inactivityTimeout = 5min;
            spec.stopToken = stop.get_token();
            std::string body;
            const webservice::HttpOutcome outcome = webservice::CurlExchange::Perform(spec, body);
            EXPECT_TRUE(outcome.stopped);
            EXPECT_FALSE(outcome.completed);
            // libcurl reports this code when a callback tells it to give up, which sets a stop
            // apart from a timeout or a network error.
            EXPECT_EQ(outcome.curlCode, CURLE_ABORTED_BY_CALLBACK);
        }
        // Far below the service's silence and the inactivity limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
        // A stop requested beforehand keeps the request from being sent at all; in the other cases
        // the server has seen exactly one.
        EXPECT_EQ(server.requestCount() - requestsBefore, c.stopBeforeStart ? 0u : 1u);
    }
    // Outside the scope the thread's transfers run unstopped again.
    EXPECT_FALSE(webservice::TransferStopScope::Current().stop_possible());
    server.setAnswer("/ok", ScriptedAnswer::Json("{\"code\":0}"));
    EXPECT_EQ(theWebClient.PostForm("/ok", {}), "{\"code\":0}");
}

// The result is 0 when the file was written, 1 when the transfer or the writing failed, and 2 when
// the address is unusable.
TEST_F(Transport, PostToFileReportsWrittenFailedAndBadUrl)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("posttofile"));
    const QString target = folder + QStringLiteral("/users.xlsx");
    server.context().files.put("/download/excelTemplate", "PK\x03\x04 workbook");
    EXPECT_EQ(theWebClient.DownloadExcelTemplate(target), 0);
    EXPECT_EQ(ReadAll(target), QByteArray("PK\x03\x04 workbook"));
    EXPECT_EQ(server.lastRequest()->body, "mome=''&format=json");

    // 404, an empty answer and an unwritable path fail and leave the earlier file alone.
    EXPECT_EQ(theWebClient.DownloadExcelTemplateDynamic(5, target), 1);
    EXPECT_EQ(server.lastRequest()->text("platform").value_or(""), "5");
    server.setAnswer("/download/excelTemplate", ScriptedAnswer::Raw(""));
    EXPECT_EQ(theWebClient.DownloadExcelTemplate(target), 1);
    // The target still holds the first download, so a failed one must not empty or replace it
    // before the new content is complete.
    EXPECT_EQ(ReadAll(target), QByteArray("PK\x03\x04 workbook"));
    server.clearAnswers();
    EXPECT_EQ(theWebClient.DownloadExcelTemplate(folder + QStringLiteral("/no/such/folder/x.xlsx")), 1);
    EXPECT_EQ(theWebClient.HttpPostToFile(QStringLiteral("::"), {}, target, 5000), 2);
}

// Idle connections are shared between threads and do not belong to the one that opened them.
// Otherwise each short-lived thread would pay for a new connection.
TEST_F(Transport, EveryThreadReusesTheWarmConnection)
{
    server.setAnswer("/p", ScriptedAnswer::Json("{}"));
    theWebClient.PostForm("/p", {});
    // A short-lived thread after the first request, as sign-in and every job run them.
    std::thread([] { theWebClient.PostForm("/p", {}); }).join();
    std::thread([] { theWebClient.PostForm("/p", {}); }).join();
    // Three requests from three threads, one after the other, went over the connection the first
    // had opened.
    EXPECT_EQ(server.connectionCount(), 1);

    // Threads talking at the same time each hold a connection of their own while they do.
    auto twice = [] {
        theWebClient.PostForm("/p", {});
        theWebClient.PostForm("/p", {});
    };
    std::thread first(twice);
    std::thread second(twice);
    first.join();
    second.join();
    // One request from this thread, two from the short-lived ones and twice two from the pair make
    // seven.
    EXPECT_EQ(server.requestCount(), 7u);
    // An upper bound, because the two threads may happen not to overlap, and then one connection
    // is enough.
    EXPECT_LE(server.connectionCount(), 2);
}

// Does not use the fixture, because the server needs a certificate and key in its configuration
// before it starts.
TEST(TransportTls, VerifiesTheServiceCertificate)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("tls"));
    standin::LoopbackCertificates certificates;
    std::string error;
    ASSERT_TRUE(standin::LoopbackCertificates::Create(folder.toStdString(), &certificates, &error)) << error;
    standin::StandinConfig config;
    config.tlsCertFile = certificates.certFile;
    config.tlsKeyFile = certificates.keyFile;
    standin::StandinServer server(config);
    ASSERT_TRUE(server.start(&error)) << error;
    server.setAnswer("/t", ScriptedAnswer::Json("{\"code\":0}"));
    // The client sends nothing while it believes the machine is offline, so the state is set here
    // for the length of the test.
    testsupport::ScopedNetworkState online(true);

    const QString url = QString::fromStdString(server.baseUrl()) + QStringLiteral("/t");
    EXPECT_EQ(theWebClient.HttpPost(url, {}, 5000), "");  // unknown CA: refused
    // The same call now succeeds within the same process, so the variable takes effect without a
    // restart.
    qputenv("TALVORIUM_CA_FILE", QByteArray::fromStdString(certificates.caFile));
    EXPECT_EQ(theWebClient.HttpPost(url, {}, 5000), "{\"code\":0}");
    // Removed again so that later tests do not go on trusting this test's certificate authority.
    qunsetenv("TALVORIUM_CA_FILE");
    // Two posts but one recorded request: the rejected certificate ended the first before its
    // request was sent.
    EXPECT_EQ(server.requestCount(), 1u);
}
