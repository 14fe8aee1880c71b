// What the program keeps after its big jobs: the purchase page's image road (the user picks scans
// of a few MB, a worker scales each to A4 and the upload worker sends them to the service) and
// then the one-file PDF export of the uploaded invoices (each picture fetched from the service,
// checked and embedded). Both run in this process with the real classes against the demo
// stand-in, which runs in a child process of its own (with the scans it wrote), so the resident
// size read here is the program's alone. The C library's heaps are set up as the program's start
// sets them.
// The resident size (VmRSS, with its parts: the program's own memory and the pages of its files)
// and the heap in use are read before the job, after the uploads ended and after the export
// ended; the job then runs a second time to show that nothing piles up.
// Goal: after each job the resident size is at most kBoundMb above the size before the first
// round. What a job leaves may only be what stays on purpose: the code of the libraries it ran
// the first time (about 9 MB of file pages, read once) and, of the program's own memory (about
// 2 MB), the free space the C library keeps at its heap's top (128 KB), the connection pool's
// idle connections (at most 16) and the records read from the service; one upload's pictures
// alone (60 of about 3.3 MB) take about 200 MB.
// Usage: bench_job_memory [scans]   (default 60)
#include "BenchRatios.h"
#include "export/CreateFileExports.h"
#include "export/PerInvoiceExport.h"
#include "export/ExportJob.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "invoicecapture/CaptureController.h"
#include "invoicecapture/PurchasePageRead.h"
#include "platform/FreedMemory.h"
#include "invoicecapture/CaptureTestHost.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/LiveShellServices.h"
#include "shell/StartupDataLoad.h"
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/model/DemoAccounts.h"
#include "support/ScopedResponders.h"
#include "uikit/CDlgProgress.h"
#include "uikit/FailureReporter.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/ReferenceDataLoading.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <cstring>

#include <csignal>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kBoundMb = 20.0;
// The noise of the scans, which sets their size as JPEG files.
constexpr uchar kNoiseMask = 127;
constexpr const char* kSignIn = "13900000001";  // a demo agency user who may use the purchase page

// What the program's blocks take of the C library's heaps now, in MB: the part of the resident
// size that is really held, beside what the heaps keep free.
double HeapInUseMb()
{
    const struct mallinfo2 heaps = mallinfo2();
    return double(heaps.uordblks + heaps.hblkhd) / 1048576.0;
}

// A figure of /proc/self/status in MB: "VmRSS", "RssAnon" (the program's own memory) or
// "RssFile" (pages of the program's files and libraries, which the system can drop).
double StatusMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

double ResidentMb() { return StatusMb("VmRSS"); }

// Where the resident size stands: "resident 47.2 MB (+10.8: own +3.1, files +7.7), heap in use 1.7 MB".
struct Moment {
    double resident = ResidentMb();
    double own = StatusMb("RssAnon");
    double files = StatusMb("RssFile");
    double heap = HeapInUseMb();

    std::string Text(const Moment& before) const
    {
        char text[160];
        std::snprintf(text, sizeof text, "resident %.1f MB (%+.1f: own %+.1f, files %+.1f), heap in use %.1f MB", resident,
                      resident - before.resident, own - before.own, files - before.files, heap);
        return text;
    }
};

// A noisy A4 scan at 300 dpi of about 3.3 MB; the pages differ by their noise, so the service
// reads each as an invoice of its own.
QByteArray Scan(int page)
{
    QImage image(2480, 3508, QImage::Format_RGB888);
    QRandomGenerator random{quint32(page)};
    std::vector<quint32> noise(std::size_t(image.width()) * 3 / 4 + 1);
    for (int y = 0; y < image.height(); ++y) {
        random.fillRange(noise.data(), qsizetype(noise.size()));
        const auto* bytes = reinterpret_cast<const uchar*>(noise.data());
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            row[x] = uchar(128 + (bytes[x] & kNoiseMask));
    }
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 75);
    return bytes;
}

// The stand-in in a child process: writes the scans into folder, starts the demo service and
// writes its address to the pipe; ends when the parent closes its end of the other pipe.
pid_t StartService(const QString& folder, int scans, int argc, char** argv, std::string& baseUrl)
{
    int address[2], hold[2];
    if (pipe(address) != 0 || pipe(hold) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(address[0]);
        close(hold[1]);
        QGuiApplication app(argc, argv);
        for (int i = 1; i <= scans; ++i) {
            QFile file(folder + QStringLiteral("/scan%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
            if (!file.open(QIODevice::WriteOnly) || file.write(Scan(i)) < 0)
                _exit(1);
        }
        standin::StandinConfig config;
        config.demo = true;
        standin::StandinServer server(config);
        std::string error;
        if (!standin::LoadDemoData(server.context(), &error) || !server.start(&error)) {
            std::fprintf(stderr, "stand-in: %s\n", error.c_str());
            _exit(1);
        }
        const std::string url = server.baseUrl() + "\n";
        if (write(address[1], url.data(), url.size()) != ssize_t(url.size()))
            _exit(1);
        char byte = 0;
        while (read(hold[0], &byte, 1) > 0) {
        }
        server.stop();
        _exit(0);
    }
    close(address[1]);
    close(hold[0]);
    char text[512] = {};
    std::size_t length = 0;
    while (length < sizeof text - 1) {
        const ssize_t got = read(address[0], text + length, sizeof text - 1 - length);
        if (got <= 0 || std::memchr(text, '\n', length + std::size_t(got)))
            break;
        length += std::size_t(got);
    }
    close(address[0]);
    baseUrl = std::string(text, std::strcspn(text, "\n"));
    // hold[1] stays open until this process ends.
    return child;
}

bool SignIn()
{
    std::string password;
    for (const auto& account : standin::model::DemoAccounts())
        if (account.mobile == kSignIn)
            password = account.password;
    UserInfo user;
    QString message;
    if (theWebClient.Login(QString::fromLatin1(kSignIn), QString::fromStdString(password), QStringLiteral("5"), &user,
                           &message)
        != 0) {
        std::fprintf(stderr, "sign-in failed: %s\n", qPrintable(message));
        return false;
    }
    theCurrentUser = user;
    theConfig.m_vecCompany = theWebClient.SelOrgSetups(user.orgId, user.uid);
    theConfig.m_vecDepartment = webservice::FetchDepartmentLists(theConfig.m_vecCompany);
    StartupDataLoad::FillUserCompanyAndDepartment();
    return true;
}

// The purchase page's image road for the files, until its last upload worker ended.
bool Upload(CParvaneSysAgentDoc& document, const QStringList& files)
{
    testsupport::ScopedFilePicker picker;
    picker.queueOpen(files);
    CaptureTestHost host(CaptureFamily::PurchasePage);
    host.document = &document;
    CaptureController controller(host);
    controller.OnBnClickedImageFiles();
    QElapsedTimer clock;
    clock.start();
    while (controller.m_nRunningWorkers > 0 && clock.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return controller.m_nRunningWorkers == 0;
}

// The purchase invoices the service holds for the signed-in user, newest pages first.
std::vector<InvoiceInfo> PurchaseInvoices(int count)
{
    const PurchasePageRead::Answer answer = PurchasePageRead::Read(PurchasePageRead::ForCurrentUser({}, {}, 1, count));
    if (answer.code != 0)
        std::fprintf(stderr, "list read failed: %s\n", qPrintable(answer.message));
    return answer.invoices;
}

// The one-file PDF export of the invoices' pictures, run as the export command runs it.
bool ExportOnePdf(CParvaneSysAgentDoc& document, std::vector<InvoiceInfo> invoices, const QString& path)
{
    ExportJob job;
    job.m_vecExportInvoices = std::move(invoices);
    job.m_bExportInvoice = true;
    job.m_strExportPdfPath = path;
    job.CopyConfig();
    testsupport::ScopedFileOpener opener;
    FailureReporter failures;
    CDlgProgress dialog;
    ProgressJobRunner runner(dialog);
    QObject::connect(&runner, &ProgressJobRunner::workerFinished, &dialog, [&dialog] {
        if (dialog.isVisible())
            dialog.accept();
    });
    PerInvoiceTally tally;
    const JobOutcome outcome = CreateExportPdf(job, document, runner, failures, tally);
    if (!failures.Items().isEmpty())
        std::fprintf(stderr, "export failures: %s\n", qPrintable(failures.Items().join(u';')));
    return outcome == JobOutcome::Completed && QFile(path).size() > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int scans = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir folder;
    std::string baseUrl;
    // Before any thread of this process starts.
    const pid_t service = StartService(folder.path(), scans, argc, argv, baseUrl);
    if (service <= 0 || baseUrl.empty()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(baseUrl));
    // As the program starts.
    platform::ShareOneHeapAcrossThreads();
    QApplication app(argc, argv);
    testsupport::ScopedNetworkState online(true);
    testsupport::ScopedMessageResponder boxes;
    LiveShellServices services;
    CParvaneSysAgentDoc document(services);
    if (!SignIn())
        return 1;
    QStringList files;
    for (int i = 1; i <= scans; ++i)
        files << folder.path() + QStringLiteral("/scan%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
    const double scanMb = QFile(files.front()).size() / 1048576.0;
    // The first list read and one small export set up what every later one reuses (fonts,
    // plug-ins, connections): the job's growth is measured from there.
    PurchaseInvoices(1);
    const Moment before;
    std::printf("%d scans of %.2f MB; before the job: resident %.1f MB (own %.1f, files %.1f), heap in use %.1f MB\n", scans,
                scanMb, before.resident, before.own, before.files, before.heap);

    bool ok = true;
    double worstGrowth = 0;
    for (int round = 1; round <= 2; ++round) {
        ok = Upload(document, files) && ok;
        const Moment afterUpload;
        const std::vector<InvoiceInfo> invoices = PurchaseInvoices(scans);
        ok = invoices.size() == std::size_t(scans) && ok;
        ok = ExportOnePdf(document, invoices, folder.path() + QStringLiteral("/export%1.pdf").arg(round)) && ok;
        const Moment afterExport;
        std::printf("round %d: after the uploads %s\n         after the export of %zu invoices %s%s\n", round,
                    afterUpload.Text(before).c_str(), invoices.size(), afterExport.Text(before).c_str(), ok ? "" : "  FAILED");
        worstGrowth = std::max({worstGrowth, afterUpload.resident - before.resident, afterExport.resident - before.resident});
    }
    const std::string name = "resident growth after uploading " + std::to_string(scans) + " scans and exporting them to one PDF";
    bench::PrintBudgetGoal(name, "growth", ok ? worstGrowth : 0.0, ok ? kBoundMb : 0.0, "MB",
                           "VmRSS after each job's end less before the first, worst of two rounds");
    kill(service, SIGTERM);
    waitpid(service, nullptr, 0);
    return ok ? 0 : 1;
}
