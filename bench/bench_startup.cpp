// Start-up to a shown sign-in dialog: the wall time from starting a process to its dialog's first
// frame arriving on the screen, for
//  - ours: the program executable scripts/run starts (bin/talvorium), with the environment
//    scripts/run gives it: a private HOME, a runtime folder on tmpfs as a desktop session has
//    one, and the service and update addresses of the stand-in started with its demo data. Its
//    road: main() (font substitutions, Qt's texts in Chinese, the message, picker and printer
//    seams, the page registrations), CParvaneSysAgentApp::InitInstance (the single-instance
//    lock, the address check, the update gate's version request to the stand-in) and
//    CDlgLoginUser (its background picture, buttons, texts and remembered account) up to exec()
//    painting its first frame;
//  - the reference: startup_reference_dialog, a bare Qt Widgets program showing one dialog of the
//    same size drawing a picture of the same pixel size as the sign-in background (its pixels,
//    stored as a plain 8-bit RGB PNG).
// Both run on a private Xvfb screen the bench starts, with the same environment, warmed by one
// uncounted start each, in alternating turns (ours first in one round, the reference first in the
// next). "Shown" is read from outside through the X server: the bench asks for the windows created
// on the screen, follows the one titled "Talvorium" and takes the first drawing into it after it
// was mapped (a DAMAGE report), which is the dialog's whole first frame, as Qt flushes a painted
// frame at once. The process is then ended. The CPU time of each process (until it was ended) is
// printed beside the wall times. Goal: ours at most 1.5x the reference (medians).
// usage: bench_startup [rounds [program]]   (15 rounds a side unless given, at least 5; the program
//        is bin/talvorium unless given, e.g. another build of it placed beside it to compare)
#include "BenchRatios.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kTitle = "Talvorium";
constexpr int kWarmUps = 1;
constexpr double kPatienceSeconds = 60.0;

double Now()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double RusageSeconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A process started with posix_spawn, its output thrown away; ended and reaped by end().
class Child
{
public:
    Child(const std::vector<std::string>& arguments, const std::vector<std::string>& environment, int keepFd = -1)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& variable : environment)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (keepFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, keepFd, 3);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() { end(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return m_pid > 0; }
    // Ends the process (SIGTERM) and returns the CPU seconds it spent.
    double end()
    {
        if (m_pid <= 0)
            return m_cpu;
        kill(m_pid, SIGTERM);
        int status = 0;
        rusage usage{};
        wait4(m_pid, &status, 0, &usage);
        m_pid = -1;
        m_cpu = RusageSeconds(usage);
        return m_cpu;
    }

private:
    pid_t m_pid = -1;
    double m_cpu = 0.0;
};

// The environment of this process with some variables set and some taken out.
std::vector<std::string> Environment(const std::map<std::string, std::string>& set, const std::vector<std::string>& unset)
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string text(*variable);
        const std::string name = text.substr(0, text.find('='));
        if (set.count(name) || std::find(unset.begin(), unset.end(), name) != unset.end())
            continue;
        environment.push_back(text);
    }
    for (const auto& [name, value] : set)
        environment.push_back(name + "=" + value);
    return environment;
}

// A private Xvfb screen of 1920x1080; display() is empty when it did not start.
class PrivateDisplay
{
public:
    PrivateDisplay()
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        m_server = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0",
                                                                    "1920x1080x24", "-nolisten", "tcp", "-noreset"},
                                           Environment({}, {}), fds[1]);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (m_server->started() && !number.empty())
            m_display = ":" + number;
    }
    const std::string& display() const { return m_display; }

private:
    std::unique_ptr<Child> m_server;
    std::string m_display;
};

// Watches the screen for the first frame drawn into a mapped top-level window of a title.
class FrameWatcher
{
public:
    explicit FrameWatcher(const std::string& display)
    {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_netWmName = Atom("_NET_WM_NAME");
        xcb_flush(m_connection);
        m_ready = true;
    }
    ~FrameWatcher()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    FrameWatcher(const FrameWatcher&) = delete;
    FrameWatcher& operator=(const FrameWatcher&) = delete;

    bool ready() const { return m_ready; }

    // Forgets the windows of earlier processes and whatever they reported.
    void reset()
    {
        m_windows.clear();
        syncWithServer();
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection))
            free(event);
    }

    // The time at which the first frame reached a mapped window titled title, or 0 when none did
    // before the deadline.
    double waitForFrame(const char* title, double deadline)
    {
        const int fd = xcb_get_file_descriptor(m_connection);
        while (Now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
            if (!event) {
                if (xcb_connection_has_error(m_connection))
                    return 0.0;
                pollfd wait{fd, POLLIN, 0};
                poll(&wait, 1, 100);
                continue;
            }
            const double when = Now();
            const bool painted = take(event, title);
            free(event);
            if (painted)
                return when;
        }
        return 0.0;
    }

private:
    struct Window
    {
        bool mapped = false;
        bool titled = false;
    };

    // True when the event is the first drawing into the titled, mapped window.
    bool take(const xcb_generic_event_t* event, const char* title)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (created->parent != m_root)
                return false;
            // Watched from its creation on, so no drawing after its mapping can go unseen.
            xcb_damage_create(m_connection, xcb_generate_id(m_connection), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(m_connection);
            m_windows[created->window] = {};
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* mapped = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            const auto window = m_windows.find(mapped->window);
            if (window != m_windows.end()) {
                window->second.mapped = true;
                window->second.titled = titleOf(mapped->window) == title;
            }
        } else if (type == m_damageEvent) {
            const auto* damaged = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            const auto window = m_windows.find(damaged->drawable);
            return window != m_windows.end() && window->second.mapped && window->second.titled;
        }
        return false;
    }

    std::string titleOf(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        std::string text;
        if (reply) {
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)), size_t(xcb_get_property_value_length(reply)));
            free(reply);
        }
        return text;
    }

    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    void syncWithServer() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE;
    uint8_t m_damageEvent = 0;
    bool m_ready = false;
    std::map<xcb_window_t, Window> m_windows;
};

struct Start
{
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
};

// One start of the program to its first frame; wallSeconds is 0 when no frame came.
Start TimeStart(FrameWatcher& watcher, const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    watcher.reset();
    const double started = Now();
    Child process(arguments, environment);
    if (!process.started())
        return {};
    const double shown = watcher.waitForFrame(kTitle, started + kPatienceSeconds);
    Start start;
    start.cpuSeconds = process.end();
    start.wallSeconds = shown > 0 ? shown - started : 0.0;
    return start;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The stand-in with its demo data, as scripts/run starts it; baseUrl() is empty when it did not.
class DemoService
{
public:
    explicit DemoService(const QString& program)
    {
        m_process.setProgram(program);
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--demo")});
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        QByteArray line;
        while (!line.contains('\n') && m_process.waitForReadyRead(30000))
            line += m_process.readAllStandardOutput();
        const QByteArray port = line.left(line.indexOf('\n')).trimmed();
        if (!port.isEmpty())
            m_baseUrl = "http://127.0.0.1:" + port.toStdString();
    }
    ~DemoService()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    const std::string& baseUrl() const { return m_baseUrl; }

private:
    QProcess m_process;
    std::string m_baseUrl;
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 15;
    const QString benchFolder = QCoreApplication::applicationDirPath();
    const QString binFolder = QDir::cleanPath(benchFolder + QStringLiteral("/../bin"));
    const QString program = argc > 2 ? QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath()
                                     : binFolder + QStringLiteral("/talvorium");
    const QString reference = benchFolder + QStringLiteral("/startup_reference_dialog");
    const QString background = binFolder + QStringLiteral("/Images/Resources/460.png");
    for (const QString& file : {program, reference, background, binFolder + QStringLiteral("/talvorium-standin")}) {
        if (!QFileInfo::exists(file)) {
            std::fprintf(stderr, "%s is not built\n", qPrintable(file));
            return 1;
        }
    }

    QTemporaryDir home;
    for (const char* folder : {"home/.local/share", "home/.config", "home/.cache"})
        QDir().mkpath(home.filePath(QLatin1String(folder)));
    // A desktop session's runtime folder (/run/user/<uid>) is a tmpfs; the program's
    // single-instance lock, which Qt writes through to the disk, lives there. /dev/shm stands in
    // for it where it exists.
    QTemporaryDir runtimeFolder(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/talvorium-bench-XXXXXX")
                                                           : home.filePath(QStringLiteral("runtime-XXXXXX")));
    const QString runtime = runtimeFolder.path();
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The reference's picture: the sign-in background's pixels, kept as Qt writes a plain 8-bit
    // RGB PNG.
    const QImage picture(background);
    const QString referencePicture = home.filePath(QStringLiteral("background.png"));
    if (picture.isNull() || !picture.convertToFormat(QImage::Format_RGB888).save(referencePicture, "PNG")) {
        std::fprintf(stderr, "cannot write the reference's picture\n");
        return 1;
    }

    PrivateDisplay display;
    if (display.display().empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    FrameWatcher watcher(display.display());
    if (!watcher.ready()) {
        std::fprintf(stderr, "cannot watch the screen %s (no DAMAGE extension?)\n", display.display().c_str());
        return 1;
    }
    DemoService service(binFolder + QStringLiteral("/talvorium-standin"));
    if (service.baseUrl().empty()) {
        std::fprintf(stderr, "the stand-in did not start\n");
        return 1;
    }

    const std::string homePath = home.filePath(QStringLiteral("home")).toStdString();
    const std::vector<std::string> environment =
        Environment({{"HOME", homePath},
                     {"XDG_DATA_HOME", homePath + "/.local/share"},
                     {"XDG_CONFIG_HOME", homePath + "/.config"},
                     {"XDG_CACHE_HOME", homePath + "/.cache"},
                     {"XDG_RUNTIME_DIR", runtime.toStdString()},
                     {"DISPLAY", display.display()},
                     {"TALVORIUM_SERVICE_URL", service.baseUrl()},
                     {"TALVORIUM_UPDATE_URL", service.baseUrl()}},
                    {"QT_QPA_PLATFORM", "XAUTHORITY", "WAYLAND_DISPLAY"});
    const std::vector<std::string> ours{program.toStdString()};
    const std::vector<std::string> bare{reference.toStdString(), referencePicture.toStdString()};

    std::printf("ours: %s (%.1f MB), reference: %s with a %dx%d picture, screen %s\n", qPrintable(program),
                double(QFileInfo(program).size()) / 1e6, qPrintable(reference), picture.width(), picture.height(),
                display.display().c_str());
    std::vector<double> oursWall, oursCpu, bareWall, bareCpu;
    for (int round = -kWarmUps; round < rounds; ++round) {
        const bool oursFirst = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool isOurs = (turn == 0) == oursFirst;
            const Start start = TimeStart(watcher, isOurs ? ours : bare, environment);
            if (start.wallSeconds <= 0) {
                std::fprintf(stderr, "%s showed no painted \"%s\" window\n", isOurs ? "the program" : "the reference", kTitle);
                return 1;
            }
            if (round < 0)
                continue;
            (isOurs ? oursWall : bareWall).push_back(start.wallSeconds * 1000.0);
            (isOurs ? oursCpu : bareCpu).push_back(start.cpuSeconds * 1000.0);
            std::printf("round %d %-9s %8.1f ms wall %8.1f ms CPU\n", round + 1, isOurs ? "ours" : "reference",
                        start.wallSeconds * 1000.0, start.cpuSeconds * 1000.0);
        }
    }
    std::printf("median of %d starts: ours %.1f ms (CPU %.1f ms), reference %.1f ms (CPU %.1f ms)\n", rounds,
                Median(oursWall), Median(oursCpu), Median(bareWall), Median(bareCpu));
    bench::PrintGoal("start-up to the painted sign-in dialog", Median(oursWall), Median(bareWall), "ms",
                     bench::Goal::AtMost(1.5),
                     "wall time from process start to the first frame on a private Xvfb; reference: a bare Qt dialog "
                     "drawing a picture of the same size");
    return 0;
}
