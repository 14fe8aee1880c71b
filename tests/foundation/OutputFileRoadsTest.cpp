// The file writer on file systems that lack what it asks for first: nameless files, modes, a
// rename that refuses to replace, links. Each road keeps the same promises: the file is whole
// and synced before it has the name, a name chosen as free is never taken from a file that
// arrives there, a file system that keeps no modes takes the file, and a real failure says so
// and leaves nothing behind.

#include "foundation/NewFilePermissions.h"
#include "foundation/OutputFile.h"
#include "foundation/RenameWithoutReplacing.h"
#include "support/FatMount.h"
#include "support/FileBytes.h"
#include "support/FileSystemWithout.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using testsupport::FileSystemWithout;

namespace {

using AtTarget = OutputFile::AtTarget;

mode_t ModeOf(const QString& path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & 0777 : mode_t(07777);
}

bool Save(const QString& target, AtTarget atTarget, const FileSystemCalls& calls, QString* reason,
          bool ownerOnly = false)
{
    OutputFile file(target, atTarget, calls);
    if (ownerOnly) file.setOwnerOnly();
    const bool saved = file.open() && file.write(QByteArray("ours")) == 4 && file.commit();
    *reason = file.errorString();
    return saved;
}

struct FileSystem {
    const char* name;
    std::function<void(FileSystemWithout&)> lack;
};

const FileSystem kFileSystems[] = {
    {"no nameless files (EOPNOTSUPP)", [](FileSystemWithout& c) { c.noNameless = EOPNOTSUPP; }},
    {"no nameless files (EISDIR)", [](FileSystemWithout& c) { c.noNameless = EISDIR; }},
    {"no exclusive rename (EINVAL)", [](FileSystemWithout& c) { c.noNameless = EINVAL; c.noExclusiveRename = EINVAL; }},
    {"no exclusive rename (ENOSYS)", [](FileSystemWithout& c) { c.noNameless = EOPNOTSUPP; c.noExclusiveRename = ENOSYS; }},
    {"no exclusive rename (EPERM)", [](FileSystemWithout& c) { c.noNameless = EOPNOTSUPP; c.noExclusiveRename = EPERM; }},
    {"no exclusive rename (EOPNOTSUPP)", [](FileSystemWithout& c) { c.noNameless = EOPNOTSUPP; c.noExclusiveRename = EOPNOTSUPP; }},
    {"no links either (EPERM)", [](FileSystemWithout& c) { c.noNameless = EOPNOTSUPP; c.noExclusiveRename = EINVAL; c.noLinks = EPERM; }},
    {"no links either (EOPNOTSUPP)", [](FileSystemWithout& c) { c.noNameless = EOPNOTSUPP; c.noExclusiveRename = ENOSYS; c.noLinks = EOPNOTSUPP; }},
    {"no modes (ENOSYS)", [](FileSystemWithout& c) { c.noModes = ENOSYS; }},
    {"no modes (EPERM)", [](FileSystemWithout& c) { c.noModes = EPERM; }},
    {"no modes (EOPNOTSUPP)", [](FileSystemWithout& c) { c.noModes = EOPNOTSUPP; }},
    {"FAT through FUSE", FileSystemWithout::AsFat},
};

}  // namespace

TEST(OutputFileRoads, EveryRoadSavesWholeAndSyncedAndNeverTakesANameFromAFileArrivingThere)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-roads"));
    const QByteArray name = "导出.pdf";
    const QString target = folder + QLatin1Char('/') + QString::fromUtf8(name);
    for (const FileSystem& fileSystem : kFileSystems) {
        SCOPED_TRACE(fileSystem.name);
        FileSystemWithout calls;
        fileSystem.lack(calls);
        const bool keepsModes = calls.noModes == 0;
        QString reason;

        // Where nothing renames without replacing and no links are made, no step can keep a
        // file that another program puts at a name found free: such a save is refused, leaving
        // nothing, and a file at the name stays.
        const bool namesWithoutReplacing = calls.noLinks == 0;
        if (!namesWithoutReplacing) {
            EXPECT_FALSE(Save(target, AtTarget::KeepExisting, calls, &reason));
            EXPECT_EQ(reason, OutputFile::NoSafeNamingText());
            EXPECT_EQ(testsupport::EntriesOf(folder), QStringList());
            ASSERT_TRUE(testsupport::WriteWhole(target, "theirs"));
            EXPECT_FALSE(Save(target, AtTarget::KeepExisting, calls, &reason));
            EXPECT_EQ(reason, OutputFile::NameTakenText());
            EXPECT_EQ(testsupport::ReadAll(target), "theirs");
            ASSERT_TRUE(QFile::remove(target));
        } else {
            // Onto a free name, as a new file of the user.
            ASSERT_TRUE(Save(target, AtTarget::KeepExisting, calls, &reason)) << reason.toStdString();
            EXPECT_EQ(testsupport::ReadAll(target), "ours");
            if (keepsModes) {
                EXPECT_EQ(ModeOf(target), NewFileMode());
            }
            EXPECT_GT(calls.named, 0);
            EXPECT_EQ(calls.namedUnsynced, 0) << "a file takes a name only once its bytes are on the disk";
        }
        EXPECT_EQ(calls.namelessRefused > 0, calls.noNameless != 0);

        // Over the user's file, which lends the new one its mode.
        ASSERT_TRUE(testsupport::WriteWhole(target, "old"));
        ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        ASSERT_TRUE(Save(target, AtTarget::Replace, calls, &reason)) << reason.toStdString();
        EXPECT_EQ(testsupport::ReadAll(target), "ours");
        if (keepsModes) {
            EXPECT_EQ(ModeOf(target), mode_t(0640));
        }
        ASSERT_TRUE(QFile::remove(target));

        // A file that keeps sign-in keys is the owner's alone on every road.
        ASSERT_TRUE(Save(target, namesWithoutReplacing ? AtTarget::KeepExisting : AtTarget::Replace, calls, &reason, true))
            << reason.toStdString();
        EXPECT_EQ(ModeOf(target), mode_t(0600));
        ASSERT_TRUE(QFile::remove(target));
        if (!namesWithoutReplacing) {
            EXPECT_EQ(testsupport::EntriesOf(folder), QStringList()) << "no work file stays behind";
            continue;
        }

        // Another writer creates its file at the name the moment before ours would take it: it
        // keeps the name, or finds the name held and creates nothing.
        bool theirsCreated = false;
        calls.beforeNaming = [&](int in, const char* entry) {
            if (std::strcmp(entry, name.constData()) == 0 && !theirsCreated)
                theirsCreated = testsupport::CreateIfFree(in, entry, "theirs");
        };
        const bool saved = Save(target, AtTarget::KeepExisting, calls, &reason);
        calls.beforeNaming = nullptr;
        if (theirsCreated) {
            EXPECT_FALSE(saved);
            EXPECT_EQ(reason, OutputFile::NameTakenText());
            EXPECT_EQ(testsupport::ReadAll(target), "theirs") << "a file that arrived at the name is lost";
        } else {
            EXPECT_TRUE(saved) << reason.toStdString();
            EXPECT_EQ(testsupport::ReadAll(target), "ours");
        }
        ASSERT_TRUE(QFile::remove(target));

        EXPECT_EQ(testsupport::EntriesOf(folder), QStringList()) << "no work file stays behind";
    }
}

// A failure to write the file's mode or to sync it, on a file system that keeps both, is a
// failure of the save: said, with the user's file as it was.
TEST(OutputFileRoads, AFailedSyncOrModeFailsTheSaveAndLeavesTheTarget)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("output-roads-failing"));
    const QString target = folder + QStringLiteral("/导出.pdf");
    const struct {
        const char* name;
        std::function<void(FileSystemWithout&)> fail;
    } failures[] = {
        {"mode EIO", [](FileSystemWithout& c) { c.noModes = EIO; }},
        {"mode EROFS", [](FileSystemWithout& c) { c.noModes = EROFS; }},
        {"sync EIO", [](FileSystemWithout& c) { c.syncFails = EIO; }},
        {"sync EIO without nameless files", [](FileSystemWithout& c) { c.syncFails = EIO; c.noNameless = EOPNOTSUPP; }},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        FileSystemWithout calls;
        failure.fail(calls);
        ASSERT_TRUE(testsupport::WriteWhole(target, "old"));
        for (const AtTarget atTarget : {AtTarget::Replace, AtTarget::KeepExisting}) {
            QString reason;
            EXPECT_FALSE(Save(target, atTarget, calls, &reason));
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_EQ(testsupport::ReadAll(target), "old");
            EXPECT_EQ(testsupport::EntriesOf(folder), QStringList{QStringLiteral("导出.pdf")});
        }
    }
}

// Where a rename cannot refuse to replace, the file gets a second name and loses its first; when
// the first cannot be removed, the move has failed: the file stays at its first name only.
TEST(RenameWithoutReplacing, AFirstNameThatCannotBeRemovedFailsTheMoveWithoutASecondName)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("rename-unlink"));
    ASSERT_TRUE(testsupport::WriteWhole(folder + QStringLiteral("/work"), "ours"));
    FileSystemWithout calls;
    calls.noExclusiveRename = EINVAL;
    calls.unlinkAnswer = [](const char* name) { return std::strcmp(name, "work") == 0 ? EIO : 0; };
    const QByteArray work = QFile::encodeName(folder + QStringLiteral("/work"));
    const QByteArray target = QFile::encodeName(folder + QStringLiteral("/导出.pdf"));
    // The calls see the names as given here, so the unlink is refused by the work file's name alone.
    const int folderDescriptor = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderDescriptor, 0);
    EXPECT_EQ(RenameWithoutReplacing(folderDescriptor, "work", folderDescriptor, "导出.pdf", calls), EIO);
    ::close(folderDescriptor);
    EXPECT_EQ(testsupport::EntriesOf(folder), QStringList{QStringLiteral("work")});
    EXPECT_EQ(testsupport::ReadAll(QFile::decodeName(work)), "ours");
    EXPECT_FALSE(QFile::exists(QFile::decodeName(target)));
}

// The same on a real FAT file system through FUSE, the calls answered by the kernel: a file
// replaces the user's file, while a save to a name found free is refused, with the file at the
// name kept.
TEST(OutputFileRoads, OnAFatFileSystemThroughFuseOnlyAReplacingSaveIsMade)
{
    const testsupport::FatMount fat(testsupport::FreshFolder(QStringLiteral("output-fat")));
    if (!fat.mounted()) GTEST_SKIP() << "no FUSE, fusefat or mkfs.vfat on this machine";
    const QString target = fat.point() + QStringLiteral("/export.pdf");
    QString reason;
    EXPECT_FALSE(Save(target, AtTarget::KeepExisting, FileSystemCalls::Kernel(), &reason));
    EXPECT_EQ(reason, OutputFile::NoSafeNamingText()) << reason.toStdString();
    EXPECT_EQ(testsupport::EntriesOf(fat.point()), QStringList()) << testsupport::EntriesOf(fat.point()).join(u' ').toStdString();
    EXPECT_TRUE(Save(target, AtTarget::Replace, FileSystemCalls::Kernel(), &reason)) << reason.toStdString();
    EXPECT_EQ(testsupport::ReadAll(target), "ours");
    ASSERT_TRUE(testsupport::WriteWhole(target, "old"));
    EXPECT_TRUE(Save(target, AtTarget::Replace, FileSystemCalls::Kernel(), &reason, true)) << reason.toStdString();
    EXPECT_EQ(testsupport::ReadAll(target), "ours");
    ASSERT_TRUE(testsupport::WriteWhole(target, "theirs"));
    EXPECT_FALSE(Save(target, AtTarget::KeepExisting, FileSystemCalls::Kernel(), &reason));
    EXPECT_EQ(reason, OutputFile::NameTakenText()) << reason.toStdString();
    EXPECT_EQ(testsupport::ReadAll(target), "theirs");
    EXPECT_EQ(testsupport::EntriesOf(fat.point()), QStringList{QStringLiteral("export.pdf")})
        << testsupport::EntriesOf(fat.point()).join(u' ').toStdString();
}
