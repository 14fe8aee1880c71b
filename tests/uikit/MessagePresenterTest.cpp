// The program's message box and file pickers, answered from inside the test.
#include "uikit/ChineseQtTexts.h"
#include "uikit/MessageBoxPresenter.h"
#include "uikit/QtFileDialogPicker.h"

#include "ModalDriver.h"
#include "support/ShownPixels.h"
#include "support/TestEnvironment.h"
#include "support/Waits.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QFileInfo>
#include <QLineEdit>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <QApplication>

#include <algorithm>
#include <atomic>
#include <map>
#include <vector>
#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Restores whatever presenter and picker were installed before.
class InstalledPresenters : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousPresenter = platform::SetMessagePresenter({});
        m_previousPicker = platform::SetFilePicker(nullptr);
        uikit::InstallMessageBoxPresenter();
        uikit::InstallFilePicker();
    }
    void TearDown() override
    {
        platform::SetMessagePresenter(m_previousPresenter);
        platform::SetFilePicker(m_previousPicker);
    }

private:
    platform::MessagePresenter m_previousPresenter;
    std::shared_ptr<platform::FilePicker> m_previousPicker;
};

TEST_F(InstalledPresenters, MessageBoxAnswersOnTheGuiThreadAlsoForAWorker)
{
    QString caption, text;
    bool onGuiThread = false;
    auto answerNo = [&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        onGuiThread = QThread::currentThread() == qApp->thread();
        box->button(QMessageBox::No)->click();
    };

    modaldriver::WhenShown<QMessageBox>(answerNo);
    EXPECT_EQ(platform::ShowMessage(QStringLiteral("是否删除?"), platform::MsgYesNo | platform::MsgIconQuestion),
              platform::AnswerNo);
    EXPECT_EQ(caption, QStringLiteral("Talvorium"));
    EXPECT_EQ(text, QStringLiteral("是否删除?"));

    modaldriver::WhenShown<QMessageBox>(answerNo);
    std::atomic<int> answer{0};
    std::thread worker([&] { answer = platform::ShowMessage(QStringLiteral("导出失败"), platform::MsgYesNoCancel); });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return answer.load() != 0; }));
    worker.join();
    EXPECT_EQ(answer.load(), platform::AnswerNo);
    EXPECT_EQ(text, QStringLiteral("导出失败"));
    EXPECT_TRUE(onGuiThread);
}

TEST_F(InstalledPresenters, ButtonsReadInChineseWhateverTheDesktopLanguage)
{
    ASSERT_TRUE(uikit::InstallChineseQtTexts()) << "Qt's Chinese catalogue is not installed";
    // The shortcut letter Qt adds in brackets is not part of the word the user reads.
    auto buttonTexts = [](QMessageBox* box) {
        QStringList texts;
        for (QAbstractButton* button : box->buttons())
            texts << button->text().remove(QRegularExpression(QStringLiteral(R"(\(&\w\)|&)")));
        texts.sort();
        return texts;
    };
    const struct
    {
        unsigned flags;
        QStringList texts;
    } cases[] = {
        {platform::MsgOk, {QStringLiteral("确定")}},
        {platform::MsgOkCancel, {QStringLiteral("取消"), QStringLiteral("确定")}},
        {platform::MsgYesNoCancel, {QStringLiteral("取消"), QStringLiteral("否"), QStringLiteral("是")}},
    };
    for (const auto& expected : cases) {
        QStringList shown;
        modaldriver::WhenShown<QMessageBox>([&](QMessageBox* box) {
            shown = buttonTexts(box);
            box->reject();
        });
        platform::ShowMessage(QStringLiteral("继续?"), expected.flags);
        QStringList sortedExpected = expected.texts;
        sortedExpected.sort();
        EXPECT_EQ(shown, sortedExpected) << expected.flags;
    }
}

TEST_F(InstalledPresenters, EscapeGivesTheCancellingAnswer)
{
    modaldriver::WhenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    EXPECT_EQ(platform::ShowMessage(QStringLiteral("继续?"), platform::MsgOkCancel), platform::AnswerCancel);
}

TEST_F(InstalledPresenters, FilePickerReturnsTheChosenFileOrNothing)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("picker"));
    const QString file = folder + QStringLiteral("/发票.pdf");
    QFile(file).open(QIODevice::WriteOnly);

    modaldriver::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        // The dialog reads its folder in the background and may refuse an accept until it has;
        // so the choice is repeated until the dialog takes it.
        auto* retry = new QTimer(dialog);
        auto tries = std::make_shared<int>(0);
        QObject::connect(retry, &QTimer::timeout, dialog, [dialog, retry, tries, file] {
            if (!dialog->isVisible()) {
                retry->stop();
                return;
            }
            if (++*tries > 250) {
                retry->stop();
                ADD_FAILURE() << "the file dialog did not take the chosen file";
                dialog->reject();
                return;
            }
            // Typed as a user would, into the dialog's file name line.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(file).fileName());
            QMetaObject::invokeMethod(dialog, "accept");
        });
        retry->start(20);
    });
    const QStringList chosen =
        platform::CurrentFilePicker().openFiles({QStringLiteral("打开"), folder, QStringLiteral("PDF (*.pdf)"), false});
    EXPECT_EQ(chosen, QStringList{file});

    modaldriver::WhenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(platform::CurrentFilePicker().folder({QStringLiteral("选择文件夹"), folder}).isEmpty());
}

TEST_F(InstalledPresenters, NamesTypedTogetherIntoTheFileBoxAreEveryOneChosen)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("picker-typed"));
    for (const char* name : {"pic4.jpg", "pic5.jpg", "pic6.jpg", "other.jpg"})
        QFile(folder + QLatin1Char('/') + QLatin1String(name)).open(QIODevice::WriteOnly);
    struct Case
    {
        const char* typed;
        QStringList chosen;
    };
    const Case cases[] = {
        {R"("pic4.jpg" "pic5.jpg" "pic6.jpg")", {"pic4.jpg", "pic5.jpg", "pic6.jpg"}},
        {R"("pic6.jpg" "pic4.jpg")", {"pic6.jpg", "pic4.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        modaldriver::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* files = dialog->findChild<QFileSystemModel*>();
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(name && files && buttons);
            // Typed key by key into the focused box once the dialog lists the folder, as a user
            // does (Qt's list then shows only some of the names chosen), then 打开.
            ASSERT_TRUE(testsupport::WaitUntil([&] { return files->rowCount(files->index(folder)) == 4; }));
            dialog->activateWindow();
            ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isActiveWindow(); }));
            name->setFocus();
            ASSERT_TRUE(testsupport::WaitUntil([&] { return name->hasFocus(); }));
            QTest::keyClicks(name, QString::fromUtf8(c.typed));
            // The name box's completer may hold a list open; 打开 is clicked as the mouse does.
            if (QCompleter* completer = name->completer(); completer && completer->popup())
                completer->popup()->hide();
            buttons->button(QDialogButtonBox::Open)->click();
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog refused the typed names " << name->text().toStdString();
                dialog->reject();
            }
        });
        const QStringList chosen =
            platform::CurrentFilePicker().openFiles({QStringLiteral("打开"), folder, QStringLiteral("图片 (*.jpg)"), true});
        QStringList names;
        for (const QString& file : chosen) names << QFileInfo(file).fileName();
        EXPECT_EQ(names, c.chosen);
        for (const QString& file : chosen) EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(folder).absolutePath());
    }
}

// A pipe typed or chosen in the picker is no file to take: its opening could wait for ever.
// It is left out with one box that says what it is, never that it does not exist.
TEST_F(InstalledPresenters, APipeNamedInThePickerIsNotTakenAndSaidToBeNoOrdinaryFile)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("picker-pipes"));
    QFile(folder + QStringLiteral("/pic4.jpg")).open(QIODevice::WriteOnly);
    for (const char* pipe : {"x.pdf", "x.jpg"})
        ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(pipe)).constData(), 0600), 0);
    QString said;
    int boxes = 0;
    modaldriver::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* files = dialog->findChild<QFileSystemModel*>();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(name && files && buttons);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return files->rowCount(files->index(folder)) >= 1; }));
        // Typed key by key into the focused box, as a user does.
        dialog->activateWindow();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return dialog->isActiveWindow(); }));
        name->setFocus();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return name->hasFocus(); }));
        QTest::keyClicks(name, QStringLiteral(R"("pic4.jpg" "x.pdf" "x.jpg")"));
        if (QCompleter* completer = name->completer(); completer && completer->popup())
            completer->popup()->hide();
        std::function<void(QMessageBox*)> answer = [&](QMessageBox* box) {
            ++boxes;
            said += box->text();
            box->accept();
        };
        modaldriver::WhenShown<QMessageBox>(answer);
        // Enter in the name box: Qt's 打开 stays disabled for names its list does not show (a pipe),
        // Enter takes them all the same.
        QTest::keyClick(name, Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog refused the typed names";
            dialog->reject();
        }
    });
    const QStringList chosen =
        platform::CurrentFilePicker().openFiles({QStringLiteral("打开"), folder, QStringLiteral("发票 (*.jpg *.pdf)"), true});
    QStringList names;
    for (const QString& file : chosen) names << QFileInfo(file).fileName();
    EXPECT_EQ(names, QStringList{QStringLiteral("pic4.jpg")});
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(said.contains(QStringLiteral("不是普通文件"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("x.pdf")) && said.contains(QStringLiteral("x.jpg"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("不存在"))) << said.toStdString();
}

TEST(TypedFileNames, SplitsQuotedNamesAndTakesAPlainTextWhole)
{
    EXPECT_EQ(uikit::TypedFileNames(QStringLiteral(R"("a b.jpg" "c.jpg")")), (QStringList{"a b.jpg", "c.jpg"}));
    EXPECT_EQ(uikit::TypedFileNames(QStringLiteral("  发票 1.pdf ")), QStringList{"发票 1.pdf"});
    EXPECT_EQ(uikit::TypedFileNames(QStringLiteral(R"("a.jpg" "" "a.jpg" "b.jpg)")), (QStringList{"a.jpg", "b.jpg"}));
    EXPECT_TRUE(uikit::TypedFileNames(QStringLiteral("  ")).isEmpty());
}

TEST_F(InstalledPresenters, PickersStartInTheDocumentsThenTheLastFolderAndSpeakChinese)
{
    ASSERT_TRUE(uikit::InstallChineseQtTexts()) << "Qt's Chinese catalogue is not installed";
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_TRUE(QDir().mkpath(documents + QStringLiteral("/报销")));
    const QString elsewhere = testsupport::FreshFolder(QStringLiteral("picker-last"));
    const QString file = elsewhere + QStringLiteral("/发票.xlsx");

    // What the first picker shows: its folder and the type column of the folder in it.
    QString startFolder, folderKind, kindTitle;
    modaldriver::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        startFolder = dialog->directory().absolutePath();
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (model) {
            const QString sub = documents + QStringLiteral("/报销");
            EXPECT_TRUE(testsupport::WaitUntil([&] { return model->index(sub).isValid(); }));
            const QModelIndex row = model->index(sub);
            folderKind = model->data(row.sibling(row.row(), 2)).toString();
            kindTitle = model->headerData(2, Qt::Horizontal).toString();
        }
        dialog->setDirectory(elsewhere);
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(file).fileName());
        QMetaObject::invokeMethod(dialog, "accept");
    });
    platform::SaveFileRequest save;
    save.proposedName = QStringLiteral("发票.xlsx");
    save.filter = QStringLiteral("Excel Files (*.xlsx)");
    const QString saved = platform::CurrentFilePicker().saveFile(save);
    EXPECT_EQ(startFolder, QDir(documents).absolutePath()) << "not the folder the program was started in";
    EXPECT_EQ(folderKind, QStringLiteral("文件夹"));
    EXPECT_EQ(kindTitle, QStringLiteral("类型"));
    EXPECT_EQ(saved, file);

    // The next picker opens where the user went last.
    modaldriver::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        startFolder = dialog->directory().absolutePath();
        dialog->reject();
    });
    EXPECT_TRUE(platform::CurrentFilePicker().folder({QStringLiteral("选择路径"), QString()}).isEmpty());
    EXPECT_EQ(startFolder, QDir(elsewhere).absolutePath());
}

// A workbook saved under a name typed without an extension gets the chosen type's, so the
// desktop opens it by its type; the proposed name's type is the one chosen at first.
TEST_F(InstalledPresenters, ATypedNameGetsTheExtensionOfTheChosenFilter)
{
    const QString folder = testsupport::FreshFolder(QStringLiteral("picker-suffix"));
    struct Case {
        const char* filter;
        const char* proposed;
        const char* typed;
        const char* saved;
    };
    for (const Case& c : {Case{"Excel(*.xlsx)", "20261215.xlsx", "失败数据", "失败数据.xlsx"},
                          Case{"Excel(*.xls);;Excel(*.xlsx)", "20261215.xlsx", "failed", "failed.xlsx"},
                          Case{"Excel(*.xls);;Excel(*.xlsx)", "20261215.xlsx", "old.xls", "old.xls"}}) {
        QString proposedShown;
        modaldriver::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
            const QStringList shown = dialog->selectedFiles();
            proposedShown = shown.isEmpty() ? QString() : QFileInfo(shown.front()).fileName();
            dialog->setDirectory(folder);
            // Typed into the name box, as a user does.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(QString::fromUtf8(c.typed));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        platform::SaveFileRequest save;
        save.proposedName = QString::fromUtf8(c.proposed);
        save.filter = QString::fromUtf8(c.filter);
        save.suffixFromFilter = true;
        const QString saved = platform::CurrentFilePicker().saveFile(save);
        EXPECT_EQ(proposedShown, QString::fromUtf8(c.proposed)) << c.filter;
        EXPECT_EQ(QFileInfo(saved).fileName(), QString::fromUtf8(c.saved)) << c.filter;
    }
}

TEST_F(InstalledPresenters, FileListsShowWholeDatesAndSizesUnderChineseTitles)
{
    ASSERT_TRUE(uikit::InstallChineseQtTexts()) << "Qt's Chinese catalogue is not installed";
    const QString folder = testsupport::FreshFolder(QStringLiteral("picker-columns"));
    const QString file = folder + QStringLiteral("/增值税电子普通发票_2026年12月_发票影像.pdf");
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly) && bytes.write(QByteArray(123456, 'x')) == 123456);
    bytes.close();
    const QDateTime modified = QFileInfo(file).lastModified();

    QStringList titles, cut;
    QString date, sizeText;
    QSize size;
    modaldriver::WhenShown<QFileDialog>([&](QFileDialog* dialog) {
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(view);
        size = dialog->size();
        QModelIndex row;
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            QAbstractItemModel* model = view->model();
            const QModelIndex parent = view->rootIndex();
            for (int r = 0; r < model->rowCount(parent); ++r)
                if (model->index(r, 0, parent).data().toString() == QFileInfo(file).fileName())
                    row = model->index(r, 0, parent);
            return row.isValid() && !row.siblingAtColumn(1).data().toString().isEmpty();
        }));
        if (row.isValid()) {
            QApplication::processEvents();
            date = row.siblingAtColumn(3).data().toString();
            sizeText = row.siblingAtColumn(1).data().toString();
            for (int column = 0; column < 4; ++column) {
                titles << view->model()->headerData(column, Qt::Horizontal).toString();
                const QString text = row.siblingAtColumn(column).data().toString();
                // The name may be elided as in any file list; size, kind and date show whole
                // (a cell keeps 3 px of margin on either side of its text).
                if (column > 0 && view->fontMetrics().horizontalAdvance(text) > view->columnWidth(column) - 6)
                    cut << QStringLiteral("%1 (%2 px for %3 px)").arg(text).arg(view->columnWidth(column)).arg(view->fontMetrics().horizontalAdvance(text));
            }
        }
        dialog->reject();
    });
    platform::OpenFileRequest request;
    request.directory = folder;
    EXPECT_TRUE(platform::CurrentFilePicker().openFiles(request).isEmpty());
    EXPECT_EQ(date, modified.toString(QStringLiteral("yyyy/MM/dd hh:mm")));
    // Sizes as a Chinese desktop writes them, not Qt's "120.56 KiB".
    EXPECT_EQ(sizeText, QStringLiteral("120.56 KB")) << sizeText.toStdString();
    ASSERT_EQ(titles.size(), 4);
    EXPECT_EQ(titles[1], QStringLiteral("大小"));
    EXPECT_EQ(titles[3], QStringLiteral("修改日期"));
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_GT(size.width(), 600);
}

}  // namespace

TEST(MessageBoxWidth, AShortMessageLeavesTheTitleBarRoomForTheWholeCaption)
{
    // The title bar holds an icon and three buttons about two text lines square each.
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    const int barNeeds = metrics.horizontalAdvance(QStringLiteral("Talvorium")) + 4 * 2 * metrics.height();
    for (const char* text : {"好", "请选择报销单！"}) {
        QMessageBox box;
        platform::MessageRequest request;
        request.text = QString::fromUtf8(text);
        request.flags = platform::MsgOk | platform::MsgIconError;
        uikit::SetUpMessageBox(box, request);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Talvorium"));
        EXPECT_GE(box.width(), barNeeds) << text;
    }
}

namespace {

// How a glyph of a dark text looks on its light background: the share (percent) of its ink that
// comes close to the text's full darkness, low for a glyph whose strokes spread into grey, and how
// dark its strongest ink (its darkest tenth) is against the background.
struct GlyphInk {
    int solidShare = 0;
    int darkness = 0;
};

GlyphInk MeasureGlyph(const QImage& shown, const QRect& cell)
{
    std::map<QRgb, int> colours;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ++colours[shown.pixel(x, y)];
    const int background = qGray(std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                                     return a.second < b.second;
                                 })->first);
    std::vector<int> depths;
    int solid = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x) {
            const int depth = background - qGray(shown.pixel(x, y));
            if (depth < 24) continue;
            depths.push_back(depth);
            if (depth * 4 >= background * 3) ++solid;
        }
    GlyphInk ink;
    if (depths.empty()) return ink;
    std::sort(depths.begin(), depths.end());
    ink.solidShare = int(100 * solid / long(depths.size()));
    ink.darkness = depths[depths.size() * 9 / 10];
    return ink;
}

}  // namespace

// Every glyph of a message is as crisp as its neighbours: 删, whose many upright strokes are
// closer together than the pixels at a small size, is not drawn as a grey smear beside 确 and 定.
TEST(MessageBoxText, EachGlyphIsAsCrispAsItsNeighbours)
{
    QMessageBox box;
    platform::MessageRequest request;
    request.text = QStringLiteral("确定删除所选数据?");
    request.flags = platform::MsgOkCancel | platform::MsgIconWarning;
    uikit::SetUpMessageBox(box, request);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QCoreApplication::processEvents();
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QImage shown = testsupport::ShownPixels(*label).convertToFormat(QImage::Format_RGB32);

    // The glyphs are of one width; the line starts where its ink starts (确 sits on its cell's
    // left edge within a pixel).
    QRect ink;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) < 160) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    const int advance = QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("确"));
    const auto glyph = [&](int index) {
        return MeasureGlyph(shown, QRect(ink.left() + index * advance, 0, advance - 1, shown.height()));
    };
    const GlyphInk que = glyph(0), ding = glyph(1), shan = glyph(2);
    const int solidShare = std::min(que.solidShare, ding.solidShare);
    const int darkness = std::min(que.darkness, ding.darkness);
    EXPECT_GE(shan.solidShare * 4, solidShare * 3) << "删 " << shan.solidShare << "% solid beside " << solidShare << "%";
    EXPECT_GE(shan.darkness, darkness - 20) << "删 " << shan.darkness << " dark beside " << darkness;
}
