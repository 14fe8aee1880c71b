/*
 * Moves the test process into a throwaway folder tree by making it and pointing environment
 * variables at it. The root's path is kept in one global, which every later lookup builds on and
 * the exit handler deletes. Preparation must come before anything that reads these variables, Qt's
 * application object above all.
 */
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {
namespace {
std::string g_root;

void removeRoot()
{
    if (!g_root.empty() && !std::getenv("TALVORIUM_KEEP_TEST_HOME")) {
        // Errors are swallowed because this runs at exit, where an exception would end the process
        // abnormally.
        std::error_code ignored;
        std::filesystem::remove_all(g_root, ignored);
    }
}

void makePrivateFolder(const std::string& path)
{
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
}
}  // namespace

QString PrepareIsolatedEnvironment()
{
    // A second call changes nothing and returns the same root, so the exit handler is registered
    // once.
    if (!g_root.empty())
        return QString::fromStdString(g_root);
    // Read before the table below points TMPDIR into the root; an empty value counts as unset.
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/talvorium-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy.
    std::string buffer = pattern;
    if (!::mkdtemp(buffer.data()))
        std::abort();
    g_root = buffer;
    std::atexit(removeRoot);

    const std::pair<const char*, const char*> folders[] = {
        {"HOME", "/home"},
        {"XDG_DATA_HOME", "/home/.local/share"},
        {"XDG_CONFIG_HOME", "/home/.config"},
        {"XDG_CACHE_HOME", "/home/.cache"},
        {"XDG_STATE_HOME", "/home/.local/state"},
        {"XDG_RUNTIME_DIR", "/runtime"},
        {"TMPDIR", "/tmp"},
    };
    for (const auto& [variable, suffix] : folders) {
        const std::string path = g_root + suffix;
        makePrivateFolder(path);
        ::setenv(variable, path.c_str(), 1);
    }
    ::setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
    ::setenv("XDG_CONFIG_DIRS", "/etc/xdg", 1);
    if (!std::getenv("TALVORIUM_TEST_KEEP_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No session bus: the keyring road is tested explicitly where it matters.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    return QString::fromStdString(g_root);
}

QString IsolatedRoot()
{
    return QString::fromStdString(g_root);
}

QString FreshFolder(const QString& name)
{
    const QString path = IsolatedRoot() + QStringLiteral("/work/") + name;
    // Leftovers of an earlier use of the name go first, so two tests running at once must not
    // share one.
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

}  // namespace testsupport
