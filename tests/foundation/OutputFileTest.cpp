#include "foundation/CCommonTool.h"
#include "foundation/OutputFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Writes "new" over a target holding "old", then commits or cancels.
bool Replace(const QString& target, bool commit)
{
    QFile old(target);
    if (!old.open(QIODevice::WriteOnly) || old.write("old") != 3) return false;
    old.close();
    OutputFile file(target);
    if (!file.open() || file.write(QByteArray("new")) != 3) return false;
    EXPECT_EQ(Contents(target), "old") << "the target stays as it was until the commit";
    if (commit) return file.commit();
    file.cancelWriting();
    return !file.commit();
}

}  // namespace

TEST(OutputFile, ScratchFilesAndKeptFilesAreBothReplacedWholeOrNotAtAll)
{
    const QString scratch = theCommonTool.GetTempWorkPath() + QStringLiteral("scratch");
    const QString kept = testsupport::FreshFolder(QStringLiteral("output-file"));
    EXPECT_TRUE(OutputFile::IsScratchPath(scratch + QStringLiteral("/preview.jpg")));
    EXPECT_FALSE(OutputFile::IsScratchPath(kept + QStringLiteral("/export.jpg")));
    ASSERT_TRUE(QDir().mkpath(scratch));

    for (const QString& folder : {scratch, kept}) {
        SCOPED_TRACE(folder.toStdString());
        const QString target = folder + QStringLiteral("/file.jpg");
        EXPECT_TRUE(Replace(target, true));
        EXPECT_EQ(Contents(target), "new");
        EXPECT_TRUE(Replace(target, false));
        EXPECT_EQ(Contents(target), "old");
        {
            OutputFile dropped(target);  // never committed
            ASSERT_TRUE(dropped.open());
            dropped.write(QByteArray("lost"));
            // A listing while it is written shows no half-written file.
            EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("file.jpg")});
        }
        EXPECT_EQ(Contents(target), "old");
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.jpg")})
            << "no leftovers";
    }
    // A folder that does not exist cannot take a file.
    OutputFile nowhere(scratch + QStringLiteral("/missing/file.jpg"));
    EXPECT_FALSE(nowhere.open());
    EXPECT_FALSE(nowhere.commit());
}

TEST(OutputFile, ALinkAtTheTargetIsReplacedNotFollowed)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-link"));
    const QString outside = testsupport::FreshFolder(QStringLiteral("output-link-outside"));
    const QString existing = outside + QStringLiteral("/existing.pdf");
    QFile other(existing);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("outside") == 7);
    other.close();
    const struct {
        const char* name;
        QString pointsAt;
    } links[] = {{"dangling.pdf", outside + QStringLiteral("/nothing.pdf")}, {"existing.pdf", existing}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        const QString target = folder + QLatin1Char('/') + QString::fromUtf8(link.name);
        ASSERT_TRUE(QFile::link(link.pointsAt, target));
        OutputFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_EQ(file.write(QByteArray("new")), 3);
        ASSERT_TRUE(file.commit());
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        EXPECT_EQ(Contents(target), "new");
    }
    EXPECT_FALSE(QFile::exists(outside + QStringLiteral("/nothing.pdf")));
    EXPECT_EQ(Contents(existing), "outside");
}
