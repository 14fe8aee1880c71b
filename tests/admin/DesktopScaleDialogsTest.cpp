// The dialogs of 用户管理 on the screen the test runs on: the suite's own, and (through ctest) a
// 1366 x 768 laptop screen and a 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %.
// Each keeps to the screen's work area with its buttons in sight, its fields reachable and its
// words whole; where the screen holds it, it is as large as before.

#include "SignedInFixture.h"

#include "admin/CDlgUserManageUserAdd.h"
#include "support/TextFit.h"
#include "uikit/CGdipButton.h"
#include "uikit/ScreenFit.h"

#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

namespace {

class DesktopScaleDialogs : public admintest::SignedInFixture
{
protected:
    static std::string ScreenName(const QScreen& screen)
    {
        return QStringLiteral("%1x%2 at %3 %")
            .arg(screen.geometry().width())
            .arg(screen.geometry().height())
            .arg(screen.devicePixelRatio() * 100)
            .toStdString();
    }

    // The dialog keeps to the work area; its buttons show whole; each field of its body shows
    // whole once scrolled to; its words fit their controls. Where the work area holds the whole
    // dialog it has the size it asks for.
    static void ExpectFitsTheScreen(QDialog& dialog)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const QScreen& screen = *dialog.screen();
        SCOPED_TRACE(ScreenName(screen));
        const QRect workArea = screen.availableGeometry();
        EXPECT_TRUE(workArea.contains(dialog.frameGeometry())) << dialog.width() << "x" << dialog.height();
        const QSize wanted = dialog.sizeHint();
        if (wanted.width() <= workArea.width() - 16 && wanted.height() <= workArea.height() - 40) {
            EXPECT_EQ(dialog.size(), wanted);
        }
        for (const CGdipButton* button : dialog.findChildren<CGdipButton*>()) {
            if (button->isHidden())
                continue;
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_TRUE(dialog.rect().contains(QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size())));
        }
        auto* body = dialog.findChild<uikit::ScrollingBody*>();
        ASSERT_NE(body, nullptr);
        // The body is never squeezed below what its controls need: the scroll bars bring each in.
        EXPECT_GE(body->widget()->width(), body->widget()->minimumSizeHint().width());
        EXPECT_GE(body->widget()->height(), body->widget()->minimumSizeHint().height());
        for (QLineEdit* edit : body->widget()->findChildren<QLineEdit*>()) {
            if (!edit->isVisible())
                continue;
            // Scrolled to the whole box (ensureWidgetVisible brings in only its text cursor).
            const QPoint centre = edit->mapTo(body->widget(), edit->rect().center());
            body->ensureVisible(centre.x(), centre.y(), edit->width() / 2 + 1, edit->height() / 2 + 1);
            const QRect view = body->viewport()->rect();
            const QRect placed(edit->mapTo(body->viewport(), QPoint(0, 0)), edit->size());
            const QRect shown = placed & view;
            // Its whole height, and its whole width or, for a box wider than the view, its start
            // and most of the view.
            SCOPED_TRACE(edit->objectName().toStdString());
            EXPECT_EQ(shown.height(), edit->height());
            if (edit->width() <= view.width()) {
                EXPECT_EQ(shown.width(), edit->width());
            } else {
                EXPECT_GE(shown.width(), view.width() * 3 / 4);
            }
        }
        body->verticalScrollBar()->setValue(0);
        body->horizontalScrollBar()->setValue(0);
        const QStringList cut = testsupport::CutTexts(&dialog);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
    }
};

TEST_F(DesktopScaleDialogs, TheUserDialogFitsTheScreenToAddAndToChangeAUser)
{
    signIn(admintest::kAdmin);
    {
        SCOPED_TRACE("新增");
        CDlgUserManageUserAdd dialog;
        dialog.OnInitDialog();
        ExpectFitsTheScreen(dialog);
    }
    {
        SCOPED_TRACE("修改");
        CDlgUserManageUserAdd dialog;
        dialog.SetUser(theCurrentUser);
        dialog.OnInitDialog();
        ExpectFitsTheScreen(dialog);
    }
}

}  // namespace
