#pragma once
// How a helper closes the file system to itself but for the places its work reads: Landlock
// where the kernel offers it, else a mount namespace of its own where the kernel lets a user
// make one. Kept to the C library.

#include "app/HelperSealNotice.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace helperstart {

// Folders (and files) a helper may read beneath, ended by a null: what its work needs besides the
// descriptors the program hands it. None for a helper that reads nothing but those.
using Readable = const char* const*;

namespace detail {

// The kernel's file-system sandbox (Landlock): reading only beneath the readable folders, writing,
// creating, removing, renaming and linking nowhere, connecting and binding no TCP port, reaching
// no abstract socket (a desktop's X server) and signalling no process outside this one's own
// sandbox, as far as the running kernel knows each of them; Landlock also closes ptrace and the
// /proc entries of every process outside the sandbox to it. Signals and abstract sockets are
// known from Linux 6.12 (its version 6) only: on older kernels the filter of system calls keeps
// them (no F_SETOWN, no socket).
constexpr unsigned long long kLandlockTruncate = 1ULL << 14;   // known from its version 3
constexpr unsigned long long kLandlockIoctlDevice = 1ULL << 15;  // from version 5
constexpr unsigned long long kLandlockNetBindTcp = 1ULL << 0;   // from version 4
constexpr unsigned long long kLandlockNetConnectTcp = 1ULL << 1;
constexpr unsigned long long kLandlockScopeAbstractUnix = 1ULL << 0;  // from version 6
constexpr unsigned long long kLandlockScopeSignal = 1ULL << 1;

struct LandlockRuleset {
    unsigned long long handledFs;
    unsigned long long handledNet;
    unsigned long long scoped;
};

struct __attribute__((packed)) LandlockBeneath {
    unsigned long long allowed;
    int parent;
};

// The version of Landlock the running kernel offers, at most ceiling; 0 for none.
inline long LandlockVersion(int ceiling)
{
#if defined(__NR_landlock_create_ruleset)
    const long version = ::syscall(__NR_landlock_create_ruleset, nullptr, 0, 1U /* LANDLOCK_CREATE_RULESET_VERSION */);
    return version < 1 ? 0 : version < ceiling ? version : ceiling;
#else
    (void)ceiling;
    return 0;
#endif
}

inline bool ReadOnlyBeneath(Readable readable, long version)
{
#if defined(__NR_landlock_create_ruleset)
    constexpr unsigned long long kRead = (1ULL << 2) | (1ULL << 3);  // a file's bytes, a folder's names
    LandlockRuleset ruleset{};
    ruleset.handledFs = (1ULL << 13) - 1;  // executing, reading, writing, removing and making of every kind
    if (version >= 2)
        ruleset.handledFs |= 1ULL << 13;  // moving and linking across folders
    if (version >= 3)
        ruleset.handledFs |= kLandlockTruncate;
    if (version >= 5)
        ruleset.handledFs |= kLandlockIoctlDevice;
    unsigned long size = sizeof ruleset.handledFs;
    if (version >= 4) {
        ruleset.handledNet = kLandlockNetBindTcp | kLandlockNetConnectTcp;
        size += sizeof ruleset.handledNet;
    }
    if (version >= 6) {
        ruleset.scoped = kLandlockScopeAbstractUnix | kLandlockScopeSignal;
        size += sizeof ruleset.scoped;
    }
    const int rules = int(::syscall(__NR_landlock_create_ruleset, &ruleset, size, 0U));
    if (rules < 0)
        return false;
    // A place the kernel takes no rule for (some pseudo file systems) stays closed: the helper
    // reads less, never more.
    for (Readable place = readable; place && *place; ++place) {
        const int parent = ::open(*place, O_PATH | O_CLOEXEC);
        if (parent < 0)
            continue;  // not on this machine: nothing to read there
        struct stat what {};
        LandlockBeneath rule{kRead, parent};
        // A rule on a file may give only what a file has.
        if (::fstat(parent, &what) == 0 && !S_ISDIR(what.st_mode))
            rule.allowed = 1ULL << 2;
        ::syscall(__NR_landlock_add_rule, rules, 1 /* LANDLOCK_RULE_PATH_BENEATH */, &rule, 0U);
        ::close(parent);
    }
    const bool ok = ::syscall(__NR_landlock_restrict_self, rules, 0U) == 0;
    ::close(rules);
    return ok;
#else
    (void)readable;
    (void)version;
    return false;
#endif
}

// Writes all of text to the file at path; false when it cannot.
inline bool WriteWhole(const char* path, const char* text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t size = std::strlen(text);
    const bool written = ::write(fd, text, size) == ssize_t(size);
    return ::close(fd) == 0 && written;
}

// Makes path a place to mount on: its folders, and the folder or the empty file itself.
inline bool MakeMountPoint(char* path, bool folder)
{
    for (char* slash = std::strchr(path + 1, '/'); slash; slash = std::strchr(slash + 1, '/')) {
        *slash = '\0';
        const bool made = ::mkdir(path, 0755) == 0 || errno == EEXIST;
        *slash = '/';
        if (!made)
            return false;
    }
    if (folder)
        return ::mkdir(path, 0755) == 0 || errno == EEXIST;
    const int file = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    return file >= 0 && ::close(file) == 0;
}

// Whether folder is place or holds it.
inline bool Beneath(const char* place, const char* folder)
{
    const size_t length = std::strlen(folder);
    return std::strncmp(place, folder, length) == 0 && (place[length] == '/' || place[length] == '\0');
}

// Where the kernel offers no Landlock: this process's file system becomes a root of its own that
// holds its readable places alone (each bound where it lies), in a mount namespace of a user
// namespace of its own, entered without rights (the kernel's unprivileged user namespaces); the
// rest of the user's files, /proc and every device are not there. It keeps no capability in that
// namespace afterwards, and the filter of system calls then closes mount, unshare and setns. False
// where the kernel does not allow it (unprivileged user namespaces turned off, or threads
// running); the file system stays then as the user sees it.
inline bool OnlyReadableInView(Readable readable)
{
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    char uidMap[64], gidMap[64], number[24];
    const char* uidText = Decimal(uid, number);
    std::strcpy(uidMap, uidText);
    std::strcat(uidMap, " ");
    std::strcat(uidMap, uidText);
    std::strcat(uidMap, " 1");
    const char* gidText = Decimal(gid, number);
    std::strcpy(gidMap, gidText);
    std::strcat(gidMap, " ");
    std::strcat(gidMap, gidText);
    std::strcat(gidMap, " 1");
    bool closed = ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 && WriteWhole("/proc/self/setgroups", "deny")
        && WriteWhole("/proc/self/uid_map", uidMap) && WriteWhole("/proc/self/gid_map", gidMap)
        && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // Opened in the new namespace before anything is mounted over them; bound through their
    // descriptors.
    constexpr int kMostPlaces = 64;
    int opened[kMostPlaces];
    const char* openedPlace[kMostPlaces];
    int count = 0;
    for (Readable place = readable; closed && place && *place && count < kMostPlaces; ++place) {
        if (std::strlen(*place) > PATH_MAX - 64)
            continue;
        const int fd = ::open(*place, O_PATH | O_CLOEXEC);
        if (fd < 0)
            continue;
        openedPlace[count] = *place;
        opened[count++] = fd;
    }
    // The new root: an empty memory file system, mounted over /tmp (there on every system) while
    // it is built, then made the root with the old one taken away.
    constexpr char kBuilt[] = "/tmp";
    const bool mounted = closed && ::mount("tmpfs", kBuilt, "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755,size=1m") == 0;
    closed = mounted;
    for (int i = 0; closed && i < count; ++i) {
        bool held = false;
        for (int j = 0; j < i && !held; ++j)
            held = opened[j] >= 0 && Beneath(openedPlace[i], openedPlace[j]);
        struct stat what {};
        if (held || ::fstat(opened[i], &what) != 0) {
            ::close(opened[i]);
            opened[i] = -1;
            continue;
        }
        char target[PATH_MAX];
        std::strcpy(target, kBuilt);
        std::strcat(target, openedPlace[i]);
        char source[64];
        std::strcpy(source, "/proc/self/fd/");
        std::strcat(source, Decimal(unsigned(opened[i]), number));
        closed = MakeMountPoint(target, S_ISDIR(what.st_mode)) && ::mount(source, target, nullptr, MS_BIND | MS_REC, nullptr) == 0;
    }
    for (int i = 0; i < count; ++i) {
        if (opened[i] >= 0)
            ::close(opened[i]);
    }
    closed = closed && ::chdir(kBuilt) == 0 && ::mkdir(".old", 0700) == 0 && ::syscall(SYS_pivot_root, ".", ".old") == 0 && ::chdir("/") == 0
        && ::umount2("/.old", MNT_DETACH) == 0 && ::rmdir("/.old") == 0;
    if (mounted && !closed)
        ::umount2(kBuilt, MNT_DETACH);
    // No capability left in its namespace; the signal at the program's end asked for anew, as a
    // change of rights may drop it.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[2] = {};
    const bool dropped = ::syscall(SYS_capset, &header, none) == 0 || errno == EPERM;
    return closed && dropped && ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0;
}

// Closes the file system but for the readable places: Landlock up to the version offered, else a
// root of its own (OnlyReadableInView); where neither can be had, says what stays open. False when
// the kernel refused the sandbox it offers.
inline bool CloseFileSystem(Readable readable, int landlockCeiling)
{
#if defined(TALVORIUM_HELPER_SANITIZED)
    // A sanitizer reads its process's /proc entries and writes its reports where it is told, at
    // the end: a sanitizer's helper runs without the sandbox, as without the filter.
    (void)readable;
    (void)landlockCeiling;
    return true;
#else
    if (const long version = LandlockVersion(landlockCeiling); version > 0) {
        if (ReadOnlyBeneath(readable, version))
            return true;
        TellOfSeal("the kernel refused the helper's Landlock rules");
        return false;
    }
    if (OnlyReadableInView(readable))
        TellOfSeal("the kernel offers no Landlock: a helper sees only the files its work reads, in a mount namespace of its own");
    else
        TellOfSeal("the kernel offers neither Landlock nor a mount namespace to a user: a helper may read every file its user may "
                   "read (it writes none, and reaches no other process)");
    return true;
#endif
}

}  // namespace detail
}  // namespace helperstart
