// The places the page helper may read are worked out once by the program and handed to each
// helper; of them, one another place already holds is left out, so the helper's sandbox gets
// fewer rules and reads exactly as much as before: never less (a link beneath a folder that leads
// elsewhere keeps its own place) and never more.

#include "imaging/PageHelperReads.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(PageHelperReads, APlaceIsLeftOutOnlyWhereAnotherHoldsWhatItLeadsTo)
{
    const QByteArray root = QFile::encodeName(testsupport::FreshFolder(QStringLiteral("page-helper-reads")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(root + "/fonts/sub")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(root + "/elsewhere")));
    QFile settings(QFile::decodeName(root + "/fonts/sub/fonts.conf"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    ASSERT_TRUE(QFile::link(QFile::decodeName(root + "/elsewhere"), QFile::decodeName(root + "/fonts/away")));
    ASSERT_TRUE(QFile::link(QFile::decodeName(root + "/fonts"), QFile::decodeName(root + "/fonts-link")));

    struct Case {
        const char* what;
        QList<QByteArray> places;
        QList<QByteArray> kept;
    };
    const Case cases[] = {
        {"a folder holds its files and folders, named before or after it",
         {root + "/fonts/sub/fonts.conf", root + "/fonts", root + "/fonts/sub"},
         {root + "/fonts"}},
        {"a link beneath a folder that leads out of it keeps its place",
         {root + "/fonts", root + "/fonts/away"},
         {root + "/fonts", root + "/fonts/away"}},
        {"two names of one folder: the first kept",
         {root + "/fonts-link", root + "/fonts", root + "/fonts-link/sub"},
         {root + "/fonts-link"}},
        {"a file holds nothing beneath it, and a place missing now is kept once",
         {root + "/fonts/sub/fonts.conf", root + "/missing", root + "/missing/below", root + "/missing"},
         {root + "/fonts/sub/fonts.conf", root + "/missing", root + "/missing/below"}},
        {"the helper's own /proc entry is its own, never the program's, and a relative place none",
         {"/proc/self", "/proc", "fonts", ""},
         {"/proc/self", "/proc"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageHelperReads::WithoutHeld(c.places), c.kept) << c.what;
}

// What the program hands its helpers holds what fontconfig reads: its settings and the font
// folders they name, besides Poppler's data and the libraries.
TEST(PageHelperReads, TheProgramsPlacesHoldFontconfigsSettingsAndPopplersData)
{
    const QList<QByteArray>& places = PageHelperReads::Places();
    for (const QByteArray& needed : {QByteArray("/etc/fonts"), QByteArray("/usr/share/fonts"), QByteArray("/usr/share/poppler"),
                                     QByteArray("/proc/self")})
        EXPECT_TRUE(places.contains(needed)) << needed.toStdString();
    for (const QByteArray& place : places)
        EXPECT_TRUE(place.startsWith('/')) << place.toStdString();
    EXPECT_EQ(PageHelperReads::WithoutHeld(places), places) << "none held by another";
}
