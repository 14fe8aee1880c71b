// Which service and update addresses the program sends to: https anywhere, plain http only to
// this computer. The other host lives in a private network namespace, so no test traffic ever
// leaves the machine.

#include "foundation/CCommonTool.h"
#include "support/ScopedResponders.h"
#include "support/TestEnvironment.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/CurlExchange.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// Carried by the loopback device of the private namespace only.
constexpr char kOtherHost[] = "10.77.0.1";
// Set only for the child process, where it tells the test to do the real work instead of starting
// yet another child.
constexpr char kInsideMarker[] = "TALVORIUM_TEST_PRIVATE_NETWORK";

bool InsidePrivateNetwork()
{
    return qEnvironmentVariableIsSet(kInsideMarker);
}

bool PrivateNetworksAvailable()
{
    // Tries the same unshare options on a command that does nothing. The result is also nonzero
    // when the program is missing or can't be started, so both cases lead to a skip.
    return QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")}) == 0;
}

// Runs one test of this executable again inside a fresh network namespace whose loopback device
// also carries kOtherHost. Returns the test's exit code.
int RunInPrivateNetwork(const QString& testName)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kInsideMarker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // Passes the child's output through, so its failed expectations show up in this run's log.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // The loopback device of a new namespace starts out down and must be brought up first. The
    // program path is not pasted into the script but handed over as "$0", so spaces in it do no
    // harm. exec replaces the shell, which makes the exit code the test's own.
    const QString script = QStringLiteral("ip link set lo up && ip addr add %1/32 dev lo && exec \"$0\" "
                                          "--gtest_filter=%2")
                               .arg(QLatin1String(kOtherHost), testName);
    child.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                            QCoreApplication::applicationFilePath()});
    // Reached when unshare can't start or the test runs longer than two minutes. -1 differs from
    // the expected 0, so the calling test fails.
    if (!child.waitForFinished(120000)) return -1;
    // After a crash the exit code means nothing, so it is reported as -1 as well.
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

// A listener on the other host that never accepts: every connection that reaches it waits in
// its queue, where countConnections() finds it.
class OtherHostListener {
public:
    OtherHostListener()
    {
        // Non-blocking, so that accept() returns at once when the queue is empty;
        // countConnections() relies on this to end its loop.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, kOtherHost, &address.sin_addr);
        socklen_t length = sizeof address;
        // The address names no port, so the system picks a free one and getsockname() reads it
        // back. If any step fails, m_port stays 0, which the test checks before going on.
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(m_fd, 16) == 0 &&
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~OtherHostListener() { ::close(m_fd); }
    // A copy would close the same descriptor twice.
    OtherHostListener(const OtherHostListener&) = delete;
    OtherHostListener& operator=(const OtherHostListener&) = delete;

    int port() const { return m_port; }
    // The address comes without a trailing slash; the caller adds one where needed.
    QString url(const char* scheme) const
    {
        return QStringLiteral("%1://%2:%3").arg(QLatin1String(scheme), QLatin1String(kOtherHost)).arg(m_port);
    }
    // Counts by emptying the queue, so each call reports only the connections made since the
    // previous one.
    int countConnections()
    {
        int count = 0;
        for (int fd; (fd = ::accept(m_fd, nullptr, nullptr)) >= 0; ++count) ::close(fd);
        return count;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Connects to the listener directly: proves that a request that went out would have been seen.
bool ConnectDirectly(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, kOtherHost, &address.sin_addr);
    // The system completes the connection as soon as it is queued, so this succeeds without an
    // accept() on the other side. The connection remains countable after the descriptor is closed.
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Points the client at other service and update addresses for the length of a scope, through
// environment variables that apply to the whole process.
class ScopedAddresses {
public:
    ScopedAddresses(const QString& service, const QString& update)
    {
        qputenv("TALVORIUM_SERVICE_URL", service.toUtf8());
        qputenv("TALVORIUM_UPDATE_URL", update.toUtf8());
    }
    ~ScopedAddresses()
    {
        // The variables are removed, not set back to earlier values, so after the scope the
        // built-in addresses apply even if the variables had been set before. Nested scopes would
        // not restore the outer one.
        qunsetenv("TALVORIUM_SERVICE_URL");
        qunsetenv("TALVORIUM_UPDATE_URL");
    }
    ScopedAddresses(const ScopedAddresses&) = delete;
    ScopedAddresses& operator=(const ScopedAddresses&) = delete;
};

TEST(ServiceAddress, HttpsAnywhereAndPlainHttpOnlyToThisComputer)
{
    struct AddressCase {
        const char* url;
        bool usable;
    };
    const AddressCase cases[] = {
        {"http://127.0.0.1:18460/", true},
        {"http://127.8.0.1/", true},
        {"http://localhost:8080/", true},
        {"http://[::1]:8080/", true},
        {"https://invoices.example.com/", true},
        {"https://10.77.0.1:8443", true},
        {"http://invoices.example.com/", false},
        {"HTTP://10.77.0.1/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://localhost.example.com/", false},
        {"ftp://127.0.0.1/", false},
        {"not an address", false},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(webservice::IsUsableUrl(QString::fromLatin1(c.url)), c.usable);
    }

    // The built-in addresses (the stand-in on this computer) may be used.
    EXPECT_EQ(CWebServiceClient::RefusedAddressMessage(), QString());
    {
        // The two addresses are judged separately: https to another host and plain http to this
        // computer may be combined.
        const ScopedAddresses addresses(QStringLiteral("https://invoices.example.com"),
                                        QStringLiteral("http://localhost:18460"));
        EXPECT_EQ(CWebServiceClient::RefusedAddressMessage(), QString());
    }
    // Each pair has just one bad address, and the message must name the variable that holds it, so
    // the user knows which one to change.
    const struct {
        QString service, update;
        const char* refusedVariable;
    } refusals[] = {
        {QStringLiteral("http://invoices.example.com"), QStringLiteral("https://updates.example.com"),
         "TALVORIUM_SERVICE_URL"},
        {QStringLiteral("https://invoices.example.com"), QStringLiteral("http://updates.example.com"),
         "TALVORIUM_UPDATE_URL"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.refusedVariable);
        const ScopedAddresses addresses(r.service, r.update);
        const QString message = CWebServiceClient::RefusedAddressMessage();
        EXPECT_TRUE(message.contains(QLatin1String(r.refusedVariable))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("https://"))) << message.toStdString();
    }
}

TEST(ServiceAddress, PlainHttpToAnotherHostSendsNothing)
{
    // The ordinary run only starts this same test again inside the namespace and takes over its
    // result; everything after this block runs in the child.
    if (!InsidePrivateNetwork()) {
        if (!PrivateNetworksAvailable()) GTEST_SKIP() << "no private network namespace (unshare -rn) here";
        EXPECT_EQ(RunInPrivateNetwork(QStringLiteral("ServiceAddress.PlainHttpToAnotherHostSendsNothing")), 0);
        return;
    }
    // Must exist before the addresses are set, since they contain the port it was given.
    OtherHostListener listener;
    ASSERT_GT(listener.port(), 0);
    testsupport::ScopedNetworkState online(true);
    const ScopedAddresses addresses(listener.url("http") + QLatin1Char('/'), listener.url("http"));
    const QString folder = testsupport::FreshFolder(QStringLiteral("plain-http"));
    // The upload needs a real file; without one it could fail for that reason and say nothing
    // about the address.
    const QString picture = folder + QStringLiteral("/scan.jpg");
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8 page");
    }

    // Confirms that the addresses are refused before the calls below are tried.
    EXPECT_FALSE(CWebServiceClient::RefusedAddressMessage().isEmpty());
    // From here on each kind of call is made once: form posts, downloads, an upload and the update
    // query. Each has its own way to report failure, such as an empty text, -1 or Failed, and none
    // of them may open a connection.
    EXPECT_EQ(theWebClient.PostForm("//users/login", QStringLiteral("mobile=MTM4&password=cGFzcw==")), "");
    EXPECT_EQ(theWebClient.HttpPostWithLog(CWebServiceClient::ServiceUrl("//common/gettitle"), {}), "");
    EXPECT_NE(theWebClient.DownloadExcelTemplate(folder + QStringLiteral("/users.xlsx")), 0);
    EXPECT_EQ(theWebClient.DownloadImg(folder + QStringLiteral("/image.jpg"), QStringLiteral("a/b.jpg"), false), -1);
    QString message;
    EXPECT_EQ(theWebClient.InputInvoicePur(picture, QStringLiteral("scan.jpg"), 1, 1, QStringLiteral("2024-05-01"),
                                           &message),
              -1);
    EXPECT_EQ(theWebClient.QueryNewVersion(CWebServiceClient::GetCurrVersion()), QString());
    EXPECT_EQ(theWebClient.DownloadSetup(folder + QStringLiteral("/setupV2.0.5.0_1.exe"), 1),
              CWebServiceClient::SetupDownload::Failed);
    // A refused download must not leave a file under the installer's name.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/setupV2.0.5.0_1.exe")));

    // The actual proof: the return values above could also come from a failed exchange, but an
    // empty queue means nothing was sent.
    EXPECT_EQ(listener.countConnections(), 0);
    // The listener does see a connection that is made.
    EXPECT_TRUE(ConnectDirectly(listener.port()));
    // Exactly one, because the count before it had already emptied the queue. Without this check,
    // a listener that sees nothing at all would pass the test too.
    EXPECT_EQ(listener.countConnections(), 1);
}

}  // namespace
