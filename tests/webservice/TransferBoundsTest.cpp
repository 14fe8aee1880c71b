// Answers without end, answers that trickle and ports that never answer: every kind of exchange
// ends within its bounds and keeps its memory.

#include "WebServiceFixture.h"

#include "foundation/AnswerFailureText.h"
#include "webservice/EndpointAnswer.h"

#include "support/TestEnvironment.h"
#include "webservice/TransferLimits.h"

#include <QFile>
#include <QDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <chrono>
#include <fstream>
#include <iostream>
#include <functional>
#include <thread>

using namespace std::chrono_literals;
using standin::ScriptedAnswer;

namespace {

class ScopedTransferLimits {
public:
    explicit ScopedTransferLimits(const webservice::TransferLimits& limits)
        : m_previous(webservice::SetTransferLimits(limits))
    {
    }
    ~ScopedTransferLimits() { webservice::SetTransferLimits(m_previous); }
    ScopedTransferLimits(const ScopedTransferLimits&) = delete;
    ScopedTransferLimits& operator=(const ScopedTransferLimits&) = delete;

private:
    webservice::TransferLimits m_previous;
};

// ThreadSanitizer keeps several shadow bytes for each byte of memory and runs the code many times
// slower; the bounds of a run under it grow by this factor. An answer without end still breaks
// them.
#if defined(__SANITIZE_THREAD__)
constexpr int kSanitizerFactor = 8;
#else
constexpr int kSanitizerFactor = 1;
#endif

// The peak resident size of this process so far, in bytes.
long long PeakResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return -1;
}

// A loopback port whose listener never accepts and whose queue is full, so a connect to it
// neither succeeds nor is refused: the peer simply never answers.
class SilentPort {
public:
    SilentPort()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_listener, 0) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        // The one queued connection fills the queue; later handshakes go unanswered.
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentPort()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
};

class TransferBounds : public WebServiceFixture {
protected:
    void SetUp() override
    {
        WebServiceFixture::SetUp();
        qputenv("TALVORIUM_UPDATE_URL", QByteArray::fromStdString(server.baseUrl()));
        folder = testsupport::FreshFolder(QStringLiteral("bounds"));
        picture = folder + QStringLiteral("/scan.jpg");
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8 scanned page");
    }
    void TearDown() override
    {
        qunsetenv("TALVORIUM_UPDATE_URL");
        WebServiceFixture::TearDown();
    }

    struct Exchange {
        const char* name;
        const char* path;
        std::function<bool()> fails;  // runs the exchange; true when it ended as a failure
    };
    std::vector<Exchange> exchanges()
    {
        const QString image = folder + QStringLiteral("/image.jpg");
        return {
            // Cut by a bound (too long, too large), the answer counts as none.
            {"post", "//agent/invoice/getCompany",
             [] { return NoAnswerCame(webservice::EndpointAnswer(theWebClient.PostForm("//agent/invoice/getCompany", {})).result()); }},
            {"image download", "/download/downloadImg",
             [image] { return NoAnswerCame(theWebClient.DownloadImg(image, QStringLiteral("a/b.jpg"), false)) && !QFile::exists(image); }},
            {"version query", "/qvd_update/servlet/zorqInvoiceAgenQuery",
             [] { return theWebClient.QueryNewVersion(CWebServiceClient::GetCurrVersion()).isEmpty(); }},
            {"upload", "/invoicepur/inputInvoicePur",
             [this] {
                 QString message;
                 return theWebClient.InputInvoicePur(picture, QStringLiteral("scan.jpg"), 1, 1,
                                                     QStringLiteral("2024-05-01"), &message) == -1;
             }},
        };
    }

    QString folder;
    QString picture;
};

TEST_F(TransferBounds, ATricklingAnswerEndsAtTheWholeExchangeLimit)
{
    // A byte every 100 ms never lets the inactivity limits fire; only the whole-exchange limit can.
    webservice::TransferLimits limits;
    limits.postTotal = limits.downloadTotal = limits.uploadTotal = 1500ms;
    const ScopedTransferLimits shrunk(limits);
    for (const Exchange& exchange : exchanges()) {
        SCOPED_TRACE(exchange.name);
        server.setAnswer(exchange.path, ScriptedAnswer::Trickle(100ms));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(exchange.fails());
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 1400ms);
        EXPECT_LT(took, 5s);
    }
}

TEST_F(TransferBounds, ADownloadThatOnlyTricklesFailsAfterTheSlowTime)
{
    // Five bytes a second keep the inactivity limits quiet; the whole-exchange limit stays at its
    // minutes, so only the slow-download limit, shortened to two seconds here, can end them.
    webservice::TransferLimits limits;
    limits.slowDownloadTime = 2s;
    const ScopedTransferLimits shrunk(limits);
    const QString target = folder + QStringLiteral("/download");
    const struct {
        const char* name;
        const char* path;
        std::function<bool()> fails;
    } downloads[] = {
        {"image download", "/download/downloadImg",
         [&] {
             return theWebClient.DownloadImg(target, QStringLiteral("a/b.jpg"), false) == kNoTimelyAnswerCode &&
                    !QFile::exists(target);
         }},
        {"template download", "/download/invoiceTemplate",
         [&] { return theWebClient.DownloadInvoiceTemplate(target) == -1 && !QFile::exists(target); }},
        {"workbook download", "/download/excelTemplate",
         [&] { return theWebClient.DownloadExcelTemplate(target) != 0 && !QFile::exists(target); }},
    };
    for (const auto& download : downloads) {
        SCOPED_TRACE(download.name);
        server.setAnswer(download.path, ScriptedAnswer::Trickle(200ms));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(download.fails());
        const auto took = std::chrono::steady_clock::now() - start;
        std::cout << download.name << " trickling at 5 B/s ended after "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms\n";
        EXPECT_GE(took, 1900ms);
        // Far below the whole-exchange limit of minutes: the slow-download limit ended it.
        EXPECT_LT(took, limits.downloadTotal / 2);
    }
}

TEST_F(TransferBounds, AnEndlessAnswerStopsAtItsSizeAndKeepsTheMemory)
{
    // Answers kept in memory stop at their real limit; downloads at a smaller one, so the test
    // writes no gigabyte.
    webservice::TransferLimits limits;
    limits.downloadBytes = 8 * 1024 * 1024;
    // The whole-exchange limits move out of reach, so an exchange that ends well before them was
    // ended by its size, however slowly a busy machine moves the bytes.
    limits.postTotal = limits.downloadTotal = limits.uploadTotal = 20min;
    const ScopedTransferLimits shrunk(limits);
    const long long peakBefore = PeakResidentBytes();
    ASSERT_GT(peakBefore, 0);
    for (const Exchange& exchange : exchanges()) {
        SCOPED_TRACE(exchange.name);
        server.setAnswer(exchange.path, ScriptedAnswer::Endless());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(exchange.fails());
        // Far below the whole-exchange limits: the size ended it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10min);
    }
    const long long growth = PeakResidentBytes() - peakBefore;
    EXPECT_LT(growth, kSanitizerFactor * 512LL * 1024 * 1024)
        << "peak resident size grew by " << growth / (1024 * 1024) << " MB";

    // The transport is whole afterwards.
    server.clearAnswers();
    server.setAnswer("/ok", ScriptedAnswer::Json("{\"code\":0}"));
    EXPECT_EQ(theWebClient.PostForm("/ok", {}), "{\"code\":0}");
}

TEST_F(TransferBounds, APortThatNeverAnswersIsTriedTwiceForTwoSeconds)
{
    const SilentPort silent;
    ASSERT_GT(silent.port(), 0);
    qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(silent.port()).toUtf8());
    const QString image = folder + QStringLiteral("/image.jpg");
    struct Attempt {
        const char* name;
        std::function<bool()> fails;
        std::chrono::steady_clock::duration took{};
        bool failed = false;
    };
    std::vector<Attempt> attempts = {
        {"post",
         [] {
             return webservice::EndpointAnswer(theWebClient.PostForm("//agent/invoice/getCompany", {})).result() ==
                    kNoTimelyAnswerCode;
         }},
        {"image download",
         [image] { return theWebClient.DownloadImg(image, QStringLiteral("a.jpg"), false) == kNoTimelyAnswerCode; }},
    };
    {
        std::vector<std::jthread> threads;
        for (Attempt& attempt : attempts) {
            threads.emplace_back([&attempt] {
                const auto start = std::chrono::steady_clock::now();
                attempt.failed = attempt.fails();
                attempt.took = std::chrono::steady_clock::now() - start;
            });
        }
    }
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(attempt.name);
        EXPECT_TRUE(attempt.failed);
        // 2,000 ms, a 500 ms pause, 2,000 ms again.
        EXPECT_GE(attempt.took, 4400ms);
        EXPECT_LT(attempt.took, 7s);
    }
}

}  // namespace
