// The text-fit check itself: it names the texts a person would see cut, including those the
// program's own controls draw, and refuses to pass a window it could not look at.
#include "support/TextFit.h"
#include "support/Waits.h"
#include "uikit/CGdiPlusBitmapResource.h"
#include "uikit/CGdiStatic.h"
#include "uikit/CGdipButton.h"
#include "uikit/WholeNamesTree.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Matches by substring, so a caller can look for a bare caption or for one with its class name in
// front. An empty list gives false, so the negative checks below count only together with the
// expected number of entries.
bool Names(const QStringList& cut, const QString& text)
{
    return std::any_of(cut.begin(), cut.end(), [&](const QString& line) { return line.contains(text); });
}

// A static control with the picture and the text a screen would give it.
class LabelledPicture : public CGdiStatic {
public:
    LabelledPicture(QWidget* parent, const QString& text)
        : CGdiStatic(parent)
    {
        // The picture has to be loaded before the move, since this pointer is empty once it is
        // handed to SetImage().
        auto picture = std::make_unique<CGdiPlusBitmapResource>();
        picture->Load(479, QStringLiteral("PNG"));
        SetImage(std::move(picture));
        SetTextEntry(0, {4, 4, text, Qt::black, 14});
    }
};

TEST(TextFitCheck, NamesCutCaptionsOfThePicturesButtonsAndStatics)
{
    QWidget window;
    window.resize(400, 200);
    auto* roomy = new CGdipButton(&window);
    roomy->LoadNormalImage(480);
    roomy->setText(QStringLiteral("关闭"));
    // The size hint is asked for after the picture and the caption are set, so that it can reflect
    // both.
    roomy->setGeometry(QRect(QPoint(0, 0), roomy->sizeHint()));
    // The caption would have to shrink to a few pixels to fit this face.
    auto* squeezed = new CGdipButton(&window);
    squeezed->LoadNormalImage(478);
    squeezed->setText(QStringLiteral("退出程序"));
    squeezed->setGeometry(0, 60, 30, 12);
    auto* shortStatic = new LabelledPicture(&window, QStringLiteral("OK"));
    shortStatic->setGeometry(200, 0, 96, 32);
    auto* longStatic = new LabelledPicture(&window, QStringLiteral("A TEXT TOO LONG FOR ITS CONTROL"));
    // Has the same 96 by 32 pixels as the control with the short text, so only the length of the
    // text separates the two cases.
    longStatic->setGeometry(200, 60, 96, 32);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QStringList cut = testsupport::CutTexts(&window);
    // The exact count catches a fitting text reported by mistake, even one that is not looked for
    // by name below.
    EXPECT_EQ(cut.size(), 2) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Names(cut, QStringLiteral("CGdipButton \"退出程序\""))) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Names(cut, QStringLiteral("CGdiStatic \"A TEXT TOO LONG FOR ITS CONTROL\"")));
    EXPECT_FALSE(Names(cut, QStringLiteral("关闭")));
    EXPECT_FALSE(Names(cut, QStringLiteral("\"OK\"")));
}

TEST(TextFitCheck, NamesCutColumnTitlesAndCueTexts)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // setModel() does not take ownership. The model is destroyed before the window and its table,
    // and a Qt view then falls back to an empty model.
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("号码"), QStringLiteral("购买方名称及纳税人识别号")});
    auto* table = new QTableView(&window);
    table->setModel(&model);
    table->setColumnWidth(0, 120);
    // Forty pixels cannot hold a title of twelve characters, while the 120 of the first column are
    // ample for two. Only the second title may be reported.
    table->setColumnWidth(1, 40);
    auto* edit = new QLineEdit(&window);
    edit->setPlaceholderText(QStringLiteral("请输入发票号码、购买方名称或销售方名称"));
    edit->setFixedWidth(80);
    layout->addWidget(table);
    layout->addWidget(edit);
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QStringList cut = testsupport::CutTexts(&window);
    EXPECT_EQ(cut.size(), 2) << cut.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Names(cut, QStringLiteral("购买方名称及纳税人识别号")));
    EXPECT_TRUE(Names(cut, QStringLiteral("请输入发票号码")));
}

// A name past the tree's edge is cut, unless hovering it shows it whole.
TEST(TextFitCheck, NamesTreeItemsCutByTheTreesEdgeThatShowNoWholeNameOnHover)
{
    const QString name = QStringLiteral("北京恒通二手车经纪有限公司");
    // The same tree is built twice, first plain and then with the tips. The window is new in each
    // pass, so nothing set up for one reaches the other.
    for (const bool tipped : {false, true}) {
        QWidget window;
        auto* tree = new QTreeWidget(&window);
        tree->setHeaderHidden(true);
        if (tipped)
            uikit::ElideNamesWithTips(tree);
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("A公司")}));
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
        // A width of 100 pixels leaves less than 8 for each of the name's 13 characters. The short
        // first item fits, so the plain pass expects one entry and not two.
        tree->setGeometry(0, 0, 100, 200);
        window.resize(120, 220);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        const QStringList cut = testsupport::CutTexts(&window);
        EXPECT_EQ(cut.size(), tipped ? 0 : 1) << cut.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Names(cut, name), !tipped);
    }
}

TEST(TextFitCheck, AWindowItCouldNotLookAtIsReported)
{
    // Never shown on purpose. The check answers with one entry instead of an empty list, so a
    // caller that expects no cut texts fails rather than passing unexamined.
    QWidget hidden;
    new QLineEdit(QStringLiteral("text"), &hidden);
    EXPECT_EQ(testsupport::CutTexts(&hidden).size(), 1) << "a tree that is not shown";
    EXPECT_EQ(testsupport::CutTexts(nullptr).size(), 1);

    QWidget bare;
    bare.resize(100, 100);
    bare.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bare));
    const QStringList cut = testsupport::CutTexts(&bare);
    // Has to stop the test here, because front() on an empty list is undefined.
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut.front().contains(QStringLiteral("no text"))) << cut.front().toStdString();
}

}  // namespace
