// The dialogs of 用户管理 on the screen the test runs on: the suite's own, and (through ctest) a
// 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %.

#include "PageOnScreen.h"
#include "SignedInFixture.h"

#include "admin/CDlgUserManageUserAdd.h"
#include "admin/CViewUserManage.h"
#include "support/DialogOnScreen.h"
#include "support/TextInk.h"
#include "uikit/CGdipButton.h"
#include "uikit/FontSetup.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <string>

namespace {

class DesktopScaleDialogs : public admintest::SignedInFixture
{
};

TEST_F(DesktopScaleDialogs, TheUserDialogFitsTheScreenToAddAndToChangeAUser)
{
    signIn(admintest::kAdmin);
    {
        SCOPED_TRACE("新增");
        CDlgUserManageUserAdd dialog;
        dialog.OnInitDialog();
        testsupport::ExpectDialogFitsTheScreen(dialog);
    }
    {
        SCOPED_TRACE("修改");
        CDlgUserManageUserAdd dialog;
        dialog.SetUser(theCurrentUser);
        dialog.OnInitDialog();
        testsupport::ExpectDialogFitsTheScreen(dialog);
    }
}

// The page's picture buttons on a scaled desktop: the page, a fraction of a screen that is few of
// the program's pixels there, made them smaller than on the unscaled desktop and their words
// unreadable. Each keeps what its face and caption need, and the controls of a row stay apart and
// inside their box.
TEST_F(DesktopScaleDialogs, TheUsersPagesPictureButtonsKeepTheirWordsReadable)
{
    signIn(admintest::kAdmin);
    const QRect workArea = QApplication::primaryScreen()->availableGeometry();
    CViewUserManage page(nullptr, nullptr);
    // The page's room in the main window: the work area below the toolbar (an eighth of it).
    page.resize(workArea.width(), workArea.height() - workArea.height() / 8);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.OnInitialUpdate();
    SCOPED_TRACE(testsupport::ScreenName(*page.screen()));
    const int textPixels = uikit::ProgramTextPixelSize();
    int buttons = 0;
    for (const QGroupBox* box : page.findChildren<QGroupBox*>()) {
        std::vector<const QWidget*> row;
        for (const QWidget* child : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && child != box && box->geometry().contains(child->geometry().center()) &&
                (qobject_cast<const CGdipButton*>(child) || qobject_cast<const QLineEdit*>(child) ||
                 qobject_cast<const QLabel*>(child)))
                row.push_back(child);
        }
        for (size_t i = 0; i < row.size(); ++i) {
            EXPECT_TRUE(box->geometry().contains(row[i]->geometry())) << row[i]->objectName().toStdString();
            for (size_t j = i + 1; j < row.size(); ++j)
                EXPECT_FALSE(row[i]->geometry().intersects(row[j]->geometry()))
                    << row[i]->objectName().toStdString() << " and " << row[j]->objectName().toStdString();
        }
        for (const QWidget* control : row) {
            const auto* button = qobject_cast<const CGdipButton*>(control);
            if (!button)
                continue;
            ++buttons;
            SCOPED_TRACE(button->Caption().toStdString());
            EXPECT_GE(QFontInfo(button->CaptionFont()).pixelSize(), textPixels) << button->width() << "x" << button->height();
            EXPECT_GE(button->width(), button->ReadableSize().width());
            EXPECT_GE(button->height(), button->ReadableSize().height());
        }
    }
    EXPECT_GE(buttons, 12);
}

// Every label, box, list and button of the page in the room the main window gives it: the search
// labels 姓名: and 公司名称:, once as high as a thirtieth of the page (a few pixels on a scaled
// laptop screen), hold their words beside their boxes, and the list headers theirs.
TEST_F(DesktopScaleDialogs, TheUsersPageShowsEveryTextWholeInsideThePage)
{
    signIn(admintest::kAdmin);
    admintest::PageHost host;
    CViewUserManage page(nullptr, host.window());
    host.Place(page);
    page.OnInitialUpdate();
    QCoreApplication::processEvents();
    admintest::ExpectEveryControlShowsWhole(page, host.Room(), 16);
}

// 用户管理's button captions stood about half as high again as the labels beside them: on the
// screens where the page's share of the screen made the buttons tall, their words grew with them.
// The captions keep to the size of the page's other words (within a fifth).
TEST_F(DesktopScaleDialogs, TheUsersPagesButtonCaptionsKeepToTheSizeOfItsLabels)
{
    signIn(admintest::kAdmin);
    admintest::PageHost host;
    CViewUserManage page(nullptr, host.window());
    host.Place(page);
    page.OnInitialUpdate();
    QCoreApplication::processEvents();
    SCOPED_TRACE(testsupport::ScreenName(*page.screen()));
    // In the room the main window gives it here, and in that of a 2880 x 1800 screen at 100 %.
    for (const QSize room : {page.size(), QSize(2880, 1800 - 1800 / 8)}) {
        SCOPED_TRACE(std::to_string(room.width()) + "x" + std::to_string(room.height()));
        page.resize(room);
        QCoreApplication::processEvents();
        std::vector<int> labels;
        for (const QLabel* label : page.findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                labels.push_back(QFontInfo(label->font()).pixelSize());
        ASSERT_FALSE(labels.empty());
        const int labelPixels = *std::max_element(labels.begin(), labels.end());
        for (const CGdipButton* button : page.findChildren<CGdipButton*>()) {
            if (!button->isVisible() || button->Caption().isEmpty())
                continue;
            SCOPED_TRACE(button->Caption().toStdString());
            const int caption = QFontInfo(button->CaptionFont()).pixelSize();
            EXPECT_LE(caption * 5, labelPixels * 6) << caption << " beside " << labelPixels;
            EXPECT_GE(caption * 5, labelPixels * 4) << caption << " beside " << labelPixels;
        }
    }
}

// Where the captions decide the buttons' size (a scaled desktop leaves the page few of the
// program's pixels), 下载模板 and 导入数据 ran from edge to edge of their faces: every caption keeps
// about half a character free on either side and a quarter line above and below.
TEST_F(DesktopScaleDialogs, TheUsersPagesButtonCaptionsKeepRoomRoundTheirWords)
{
    signIn(admintest::kAdmin);
    admintest::PageHost host;
    CViewUserManage page(nullptr, host.window());
    host.Place(page);
    page.OnInitialUpdate();
    QCoreApplication::processEvents();
    SCOPED_TRACE(testsupport::ScreenName(*page.screen()));
    const qreal ratio = page.devicePixelRatioF();
    const QImage shown = page.grab().toImage();
    int buttons = 0;
    for (const CGdipButton* button : page.findChildren<CGdipButton*>()) {
        if (!button->isVisible() || button->Caption().isEmpty())
            continue;
        SCOPED_TRACE(button->Caption().toStdString());
        ++buttons;
        // The white words, in device pixels of the page's picture: across in the face's middle
        // rows, up and down in its middle columns, clear of the rounded corners where the white
        // page shows through.
        const QRect face(button->mapTo(&page, QPoint(0, 0)), button->size());
        const auto device = [ratio](double x) { return int(x * ratio); };
        // (A pixel in from the edges, which a scaled face blends with the page.)
        const QRect across = testsupport::InkBox(shown, testsupport::WhiteInk, device(face.left() + 1), device(face.right()),
                                                 device(face.top() + face.height() / 4.0), device(face.bottom() + 1 - face.height() / 4.0));
        const QRect upDown = testsupport::InkBox(shown, testsupport::WhiteInk, device(face.left() + face.width() / 5.0),
                                                 device(face.right() + 1 - face.width() / 5.0), device(face.top()), device(face.bottom() + 1));
        ASSERT_FALSE(across.isEmpty() || upDown.isEmpty());
        const QRect ink(across.left(), upDown.top(), across.width(), upDown.height());
        const double character = QFontInfo(button->CaptionFont()).pixelSize();
        const double left = ink.left() / ratio - face.left();
        const double right = face.right() + 1 - (ink.right() + 1) / ratio;
        const double above = ink.top() / ratio - face.top();
        const double below = face.bottom() + 1 - (ink.bottom() + 1) / ratio;
        EXPECT_GE(std::min(left, right), character * 0.4) << left << " and " << right << " pixels beside a " << character << " pixel caption";
        EXPECT_GE(std::min(above, below), character * 0.2) << above << " and " << below << " pixels over and under a " << character << " pixel caption";
    }
    EXPECT_GE(buttons, 12);
}

}  // namespace
