// The file-name conflict dialog as an export on a worker thread uses it.
#include "uikit/CDlgCopyFile.h"
#include "uikit/CDlgProgress.h"
#include "uikit/CImageButtonOneEx.h"
#include "uikit/FileNameConflictResolver.h"

#include "ModalDriver.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

void Touch(const QString& path)
{
    QFile file(path);
    // ASSERT_TRUE needs a function returning void, and it leaves only Touch: the calling test
    // carries on after a failure here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(CopyFileNames, NewNameIsTheFirstFreeCopyName)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("names"));
    const QString a = folder + QStringLiteral("/a.pdf");
    Touch(a);
    // The mark goes before the extension. The first copy has no number, and counting starts at 2.
    EXPECT_EQ(FileNameConflictResolver::NewNameFor(a), folder + QStringLiteral("/a(副).pdf"));
    Touch(folder + QStringLiteral("/a(副).pdf"));
    EXPECT_EQ(FileNameConflictResolver::NewNameFor(a), folder + QStringLiteral("/a(副2).pdf"));
    Touch(folder + QStringLiteral("/a(副2).pdf"));
    EXPECT_EQ(FileNameConflictResolver::NewNameFor(a), folder + QStringLiteral("/a(副3).pdf"));

    // Names are taken literally, placeholders and all.
    const QString odd = folder + QStringLiteral("/100%2.pdf");
    // A %2 inside a name would be taken for a placeholder if the new name were put together with
    // chained QString::arg calls.
    Touch(odd);
    Touch(folder + QStringLiteral("/100%2(副).pdf"));
    EXPECT_EQ(FileNameConflictResolver::NewNameFor(odd), folder + QStringLiteral("/100%2(副2).pdf"));

    // Without an extension the mark goes at the end; a dot in a folder name is not an extension.
    QDir(folder).mkdir(QStringLiteral("v1.2"));
    // The last dot of the path is in the folder name, so a search over the whole path would split
    // v1.2 instead of the file name. The file readme doesn't exist and still gets the mark: the
    // name passed in is not itself tested for being free.
    EXPECT_EQ(FileNameConflictResolver::NewNameFor(folder + QStringLiteral("/v1.2/readme")),
              folder + QStringLiteral("/v1.2/readme(副)"));
}

// Runs conflicts of one export on a worker while the test's GUI thread answers the dialogs.
class ConflictExport {
public:
    // One resolver serves all the Resolve calls of an export, which is how a choice applied to all
    // reaches the next file.
    explicit ConflictExport(CDlgProgress* progress = nullptr) : m_resolver(progress) {}

    FileNameConflictResolver::Decision Resolve(const QString& path)
    {
        std::atomic<bool> finished{false};
        FileNameConflictResolver::Decision decision;
        // Resolve blocks its thread until the dialog is answered, so it runs on a worker while
        // this thread stays free to show and answer the dialog.
        std::thread worker([&] {
            decision = m_resolver.Resolve(path);
            finished = true;
        });
        // Must not leave the function on failure: destroying a thread that is still joinable ends
        // the program, so join has to be reached. The decision is read only after the join, when
        // the worker has finished writing it.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return finished.load(); }));
        worker.join();
        return decision;
    }

private:
    FileNameConflictResolver m_resolver;
};

TEST(CopyFileDialog, ApplyToAllIsRememberedForOneExportOnly)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("export"));
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"})
        Touch(folder + QLatin1Char('/') + QLatin1String(name));

    int dialogs = 0;
    QString caption;
    QString newNameLine;
    ConflictExport first;
    // No file of that name exists, so there is no conflict: the path comes back unchanged and no
    // dialog appears.
    EXPECT_EQ(first.Resolve(folder + QStringLiteral("/new.pdf")).path, folder + QStringLiteral("/new.pdf"));

    modaldriver::WhenShown<CDlgCopyFile>([&](CDlgCopyFile* d) {
        ++dialogs;
        caption = d->windowTitle();
        EXPECT_EQ(d->m_strFileName, QStringLiteral("a.pdf"));
        EXPECT_EQ(d->m_strFilePath, folder + QLatin1Char('/'));
        // The box has to be ticked first, because the click on an option answers the dialog and
        // closes it.
        d->ApplyToAllBox()->setChecked(true);
        QTest::mouseClick(d->NewNameOption(), Qt::LeftButton);
    });
    auto decision = first.Resolve(folder + QStringLiteral("/a.pdf"));
    EXPECT_EQ(decision.action, FileNameConflictResolver::Decision::Write);
    EXPECT_EQ(decision.path, folder + QStringLiteral("/a(副).pdf"));
    EXPECT_EQ(caption, QStringLiteral("复制文件"));

    // The choice is remembered, not the path: b.pdf gets a new name of its own, and the dialog
    // count stays at 1.
    decision = first.Resolve(folder + QStringLiteral("/b.pdf"));
    EXPECT_EQ(decision.path, folder + QStringLiteral("/b(副).pdf"));
    EXPECT_EQ(dialogs, 1);

    // The next export asks again; cancelling it ends the export through its progress dialog.
    CDlgProgress progress;
    ConflictExport second(&progress);
    modaldriver::WhenShown<CDlgCopyFile>([&](CDlgCopyFile* d) {
        ++dialogs;
        QTest::mouseClick(d->CancelButton(), Qt::LeftButton);
    });
    decision = second.Resolve(folder + QStringLiteral("/c.pdf"));
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(decision.action, FileNameConflictResolver::Decision::CancelExport);
    EXPECT_FALSE(progress.IsRunning());
}

TEST(CopyFileDialog, ChoicesAndTheDefaultSkip)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("choices"));
    const QString target = folder + QStringLiteral("/a.pdf");
    Touch(target);

    // A path is expected only with Write; skipping and cancelling leave it empty.
    struct Case {
        const char* what;
        std::function<void(CDlgCopyFile*)> answer;
        FileNameConflictResolver::Decision::Action action;
        QString path;
    } cases[] = {
        {"replace", [](CDlgCopyFile* d) { QTest::mouseClick(d->ReplaceOption(), Qt::LeftButton); },
         FileNameConflictResolver::Decision::Write, target},
        {"do not copy", [](CDlgCopyFile* d) { QTest::mouseClick(d->SkipOption(), Qt::LeftButton); },
         FileNameConflictResolver::Decision::Skip, QString()},
        {"Enter chooses 跳 过", [](CDlgCopyFile* d) { QTest::keyClick(d, Qt::Key_Return); },
         FileNameConflictResolver::Decision::Skip, QString()},
        {"ESC cancels", [](CDlgCopyFile* d) { QTest::keyClick(d, Qt::Key_Escape); },
         FileNameConflictResolver::Decision::CancelExport, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new export per case, so no answer carries over. Resolve only decides and leaves the
        // target in place, so the same file raises the conflict each time, even after "replace".
        ConflictExport exporter;
        modaldriver::WhenShown<CDlgCopyFile>(c.answer);
        const auto decision = exporter.Resolve(target);
        EXPECT_EQ(decision.action, c.action);
        EXPECT_EQ(decision.path, c.path);
    }
}

TEST(CopyFileDialog, OptionLinesShowTheNames)
{
    // Used without a resolver here, so the names its option lines show are filled in by hand
    // before exec.
    CDlgCopyFile dialog;
    dialog.m_strFileName = QStringLiteral("发票_0001.pdf");
    dialog.m_strFilePath = QStringLiteral("/home/user/导出/");
    dialog.m_strReName = QStringLiteral("/home/user/导出/发票_0001(副).pdf");
    int replaceLines = 0, skipLines = 0, newNameLines = 0;
    QString folderLine, newNameLine;
    // Registered before exec, which blocks until the callback rejects the dialog. The values are
    // copied out to be compared after that.
    modaldriver::WhenShown<CDlgCopyFile>([&](CDlgCopyFile* d) {
        replaceLines = d->ReplaceOption()->LineCount();
        skipLines = d->SkipOption()->LineCount();
        newNameLines = d->NewNameOption()->LineCount();
        // Line numbers start at 0, so 3 is the last of the four lines.
        folderLine = d->SkipOption()->LineText(3);
        newNameLine = d->NewNameOption()->LineText(1);
        // This default is what makes Enter skip the file in the test above.
        EXPECT_TRUE(d->SkipButton()->isDefault());
        d->reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(replaceLines, 3);
    EXPECT_EQ(skipLines, 4);
    EXPECT_EQ(newNameLines, 2);
    EXPECT_EQ(folderLine, QStringLiteral("/home/user/导出/"));
    // m_strReName holds a full path, but the line shows only the file name.
    EXPECT_EQ(newNameLine, QStringLiteral("正在复制的文件将重命名为:\"发票_0001(副).pdf\""));
}

}  // namespace
