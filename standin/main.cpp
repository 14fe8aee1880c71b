// talvorium-standin: the loopback stand-in of the business web service and the update service.
//   --port N          listen on 127.0.0.1:N (0 picks a free port); the port is the first line of stdout
//   --demo            fill the service with demo data
//   --data DIR        keep the service's state and stored files in DIR across restarts
//   --offer-update VERSION[,forced]   the update service offers that version (demanded with forced)
//   --tls-cert FILE --tls-key FILE   serve HTTPS
// Runs until SIGINT or SIGTERM.
#include "standin/DemoData.h"
#include "standin/StandinServer.h"
#include "standin/UpdateOffer.h"
#include "standin/model/DemoAccounts.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <pthread.h>
#include <string>

#include <QGuiApplication>

namespace {

int Usage()
{
    std::cerr << "usage: talvorium-standin [--port N] [--demo] [--data DIR] [--offer-update VERSION[,forced]]\n"
                 "                         [--tls-cert FILE --tls-key FILE]\n";
    return 2;
}

int Help()
{
    std::cout << "usage: talvorium-standin [--port N] [--demo] [--data DIR] [--offer-update VERSION[,forced]]\n"
                 "                         [--tls-cert FILE --tls-key FILE]\n"
                 "Demo sign-ins (with --demo):\n";
    for (const auto& account : standin::model::DemoAccounts())
        std::cout << "  " << account.mobile << "  " << account.password << "  " << account.role << "  " << account.name
                  << "\n";
    const auto& inactive = standin::model::InactiveDemoAccount();
    std::cout << "Not yet activated (try 员工账号激活):\n  " << inactive.mobile << "  " << inactive.role << "  "
              << inactive.name << "\n"
              << "Every demo SMS code is " << standin::model::Sessions::kDemoSmsCode
              << "; each one sent is written to standard error with its mobile number.\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    standin::StandinConfig config;
    std::string offeredUpdate;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            return Help();
        } else if (arg == "--port" && hasValue) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || port < 0 || port > 65535) return Usage();
            config.port = static_cast<unsigned short>(port);
        } else if (arg == "--demo") {
            config.demo = true;
        } else if (arg == "--data" && hasValue) {
            config.dataDir = argv[++i];
        } else if (arg == "--offer-update" && hasValue) {
            offeredUpdate = argv[++i];
        } else if (arg == "--tls-cert" && hasValue) {
            config.tlsCertFile = argv[++i];
        } else if (arg == "--tls-key" && hasValue) {
            config.tlsKeyFile = argv[++i];
        } else {
            return Usage();
        }
    }

    // Block the stop signals before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A write past the file size limit (ulimit -f) fails with EFBIG, as any failed save of the
    // data folder, instead of ending the service with SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);

    // The demo invoice pictures are drawn with fonts, which need a GUI application; no window opens.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Qt has just given the C library the desktop's locale; the amounts the service reads and
    // writes (atof, printf) keep the decimal point whatever it says.
    std::setlocale(LC_NUMERIC, "C");

    standin::StandinServer server(config);
    std::string error;
    if (!offeredUpdate.empty() && !standin::OfferUpdate(server.context().update, offeredUpdate, &error)) {
        std::cerr << "talvorium-standin: " << error << "\n";
        return 2;
    }
    std::unique_ptr<standin::DataFolder> dataFolder;
    if (!config.dataDir.empty()) dataFolder = std::make_unique<standin::DataFolder>(server.context(), config.dataDir);
    if ((config.demo || dataFolder) && !standin::LoadDemoData(server.context(), &error, dataFolder.get())) {
        std::cerr << "talvorium-standin: " << error << "\n";
        return 1;
    }
    if (dataFolder) {
        // Everything is in the folder before the first request can change it, and each change
        // is kept before it is answered; one that cannot be kept is undone.
        if (!dataFolder->save(&error)) {
            std::cerr << "talvorium-standin: " << error << "\n";
            return 1;
        }
        server.setKeepChanges([folder = dataFolder.get()](std::string* reason) { return folder->keep(reason); });
    }
    if (!server.start(&error)) {
        std::cerr << "talvorium-standin: " << error << "\n";
        return 1;
    }
    std::cout << server.port() << std::endl;
    std::cerr << "talvorium-standin: serving " << server.baseUrl() << "\n";

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    // What reads moved on in the demo's bookkeeping since the last change, after the last request.
    if (dataFolder && !dataFolder->save(&error)) {
        std::cerr << "talvorium-standin: " << error << "\n";
        return 1;
    }
    return 0;
}
