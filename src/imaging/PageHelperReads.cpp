#include "imaging/PageHelperReads.h"

#include <QLibraryInfo>

#include <fontconfig/fontconfig.h>

#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace {

QByteArray Variable(const char* name)
{
    return qgetenv(name);
}

void AddList(QList<QByteArray>& places, const QByteArray& list)
{
    for (const QByteArray& place : list.split(':'))
        places.push_back(place);
}

// The font folders and caches fontconfig's settings name and the settings files it read: of the
// program's own fontconfig, which Qt loaded already where the program drew a text (else it is
// loaded here, once), so that no settings file is parsed again for the helpers.
void AddFontconfigPlaces(QList<QByteArray>& places)
{
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return;
    for (FcStrList* named : {FcConfigGetFontDirs(config), FcConfigGetCacheDirs(config), FcConfigGetConfigFiles(config)}) {
        if (!named)
            continue;
        while (const FcChar8* place = FcStrListNext(named))
            places.push_back(QByteArray(reinterpret_cast<const char*>(place)));
        FcStrListDone(named);
    }
}

QList<QByteArray> AllPlaces()
{
    QList<QByteArray> places;
    for (const char* place : {"/usr/share/fonts", "/usr/local/share/fonts", "/usr/share/X11/fonts", "/usr/X11R6/lib/X11/fonts",
                              "/usr/share/fontconfig", "/etc/fonts", "/var/cache/fontconfig", "/usr/share/poppler", "/usr/lib",
                              "/usr/lib64", "/lib", "/lib64", "/usr/local/lib", "/etc/ld.so.cache", "/usr/share/locale",
                              "/etc/locale.alias", "/usr/share/zoneinfo", "/etc/localtime", "/sys/devices/system/cpu", "/proc/self"})
        places.push_back(place);
    places.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toLocal8Bit());
    const QByteArray home = Variable("HOME");
    if (!home.isEmpty()) {
        for (const char* under : {"/.fonts", "/.fonts.conf", "/.fonts.conf.d", "/.local/share/fonts", "/.config/fontconfig",
                                  "/.cache/fontconfig", "/.fontconfig"})
            places.push_back(home + under);
    }
    if (const QByteArray dataHome = Variable("XDG_DATA_HOME"); !dataHome.isEmpty())
        places.push_back(dataHome + "/fonts");
    if (const QByteArray configHome = Variable("XDG_CONFIG_HOME"); !configHome.isEmpty())
        places.push_back(configHome + "/fontconfig");
    if (const QByteArray cacheHome = Variable("XDG_CACHE_HOME"); !cacheHome.isEmpty())
        places.push_back(cacheHome + "/fontconfig");
    // A settings file given as such, and the folder it includes its neighbours from.
    if (const QByteArray settings = Variable("FONTCONFIG_FILE"); !settings.isEmpty()) {
        places.push_back(settings);
        places.push_back(settings.left(std::max<qsizetype>(settings.lastIndexOf('/'), 0)));
    }
    for (const char* list : {"FONTCONFIG_PATH", "QT_PLUGIN_PATH", "LD_LIBRARY_PATH"})
        AddList(places, Variable(list));
    AddFontconfigPlaces(places);
    return places;
}

// What a place's path leads to now, its links followed; empty when it leads nowhere (missing), or
// when the path means another thing in the helper than here (a /proc entry of the process that
// opens it).
QByteArray LeadsTo(const QByteArray& place)
{
    if (place == "/proc" || place.startsWith("/proc/"))
        return {};
    char resolved[PATH_MAX];
    return ::realpath(place.constData(), resolved) ? QByteArray(resolved) : QByteArray();
}

bool IsFolder(const QByteArray& resolved)
{
    struct stat what {};
    return ::stat(resolved.constData(), &what) == 0 && S_ISDIR(what.st_mode);
}

}  // namespace

QList<QByteArray> PageHelperReads::WithoutHeld(const QList<QByteArray>& places)
{
    struct Place {
        QByteArray path;
        QByteArray leadsTo;  // empty: compared by nothing, kept unless named twice
        bool folder = false;
    };
    QList<Place> known;
    for (const QByteArray& path : places) {
        if (path.isEmpty() || path.front() != '/')
            continue;
        Place place{path, LeadsTo(path)};
        place.folder = !place.leadsTo.isEmpty() && IsFolder(place.leadsTo);
        known.push_back(place);
    }
    // The sandbox holds a place by what its path leads to, and a folder with everything beneath
    // it: a place that leads beneath a folder another place leads to is held already, and of two
    // places that lead to the same (or two that lead nowhere now, named alike), the first is kept.
    const auto same = [](const Place& place, const Place& other) {
        return place.leadsTo.isEmpty() ? other.leadsTo.isEmpty() && place.path == other.path : place.leadsTo == other.leadsTo;
    };
    const auto beneath = [](const Place& place, const Place& folder) {
        if (place.leadsTo.isEmpty() || !folder.folder)
            return false;
        const QByteArray within = folder.leadsTo.endsWith('/') ? folder.leadsTo : folder.leadsTo + '/';
        return place.leadsTo.startsWith(within);
    };
    QList<QByteArray> kept;
    for (qsizetype i = 0; i < known.size(); ++i) {
        bool held = false;
        for (qsizetype j = 0; j < known.size() && !held; ++j)
            held = i != j && (same(known[i], known[j]) ? j < i : beneath(known[i], known[j]));
        if (!held)
            kept.push_back(known[i].path);
    }
    return kept;
}

const QList<QByteArray>& PageHelperReads::Places()
{
    static const QList<QByteArray> places = WithoutHeld(AllPlaces());
    return places;
}
