// The title strips of "我的报销单" and "报销单审核" at the room the main window gives a page on the
// screen the test runs on: the suite's own, and (through ctest) a 1366 x 768 laptop screen and a
// 1600 x 1000 screen with the desktop at 100 %, 150 % and 200 %. A strip takes 6 % of the page's
// height, which on a scaled desktop (a smaller screen in the program's pixels) left its title
// smaller than the words around it, or nothing at all.

#include "ReviewWorkAreaFixture.h"

#include "review/CViewExpenseManageTitle.h"
#include "shell/CParvaneSysAgentView.h"
#include "shell/CViewToolBar.h"
#include "support/ButtonCaptionLook.h"
#include "support/TextFit.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/FontSetup.h"

#include <QFontInfo>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>

using namespace reimbtest;

namespace {

class DesktopScaleTitles : public ReviewWorkAreaTest
{
protected:
    // The page's room in a main window on the work area of the screen.
    static QSize PageSize()
    {
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        QStatusBar bar;
        const int top = CParvaneSysAgentView::ToolbarHeight(workArea.height());
        return QSize(workArea.width(), workArea.height() - top - bar.sizeHint().height());
    }
    static bool UnscaledWideScreen()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen->devicePixelRatio() == 1.0 && screen->geometry().width() >= 1366;
    }
    // The pixel size of the text the page's lists write their rows in (the largest of them).
    static int ListTextPixels(const QWidget& page)
    {
        int pixels = 0;
        for (const CListCtrlCl* list : page.findChildren<CListCtrlCl*>())
            if (list->isVisible())
                pixels = std::max(pixels, QFontInfo(list->viewport()->font()).pixelSize());
        return pixels;
    }
    // The height, in the program's pixels, of the black words the strip shows between those
    // columns: its title.
    static double TitleInkHeight(QWidget& strip, int fromX, int toX)
    {
        const qreal ratio = strip.devicePixelRatioF();
        const QImage shown = strip.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = int(fromX * ratio); x < std::min(shown.width(), int(toX * ratio)); ++x) {
                const QRgb pixel = shown.pixel(x, y);
                if (std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) < 80) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                    break;
                }
            }
        return top < 0 ? 0.0 : (bottom - top + 1) / ratio;
    }
    // The height, in the program's pixels, of the black words the text leaves written in that
    // font on white, measured as TitleInkHeight measures them.
    static double WrittenInkHeight(const QString& text, const QFont& font)
    {
        const QFontMetrics metrics(font);
        QWidget paper;
        paper.resize(metrics.horizontalAdvance(text) + 20, metrics.height() + 20);
        QPalette white = paper.palette();
        white.setColor(QPalette::Window, Qt::white);
        paper.setPalette(white);
        paper.setAutoFillBackground(true);
        auto* words = new QLabel(text, &paper);
        words->setFont(font);
        words->move(10, 10);
        words->adjustSize();
        QPalette black = words->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        words->setPalette(black);
        return TitleInkHeight(paper, 0, paper.width());
    }
    static std::string ScreenName()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return QStringLiteral("%1x%2 at %3 %")
            .arg(screen->geometry().width())
            .arg(screen->geometry().height())
            .arg(screen->devicePixelRatio() * 100)
            .toStdString();
    }
};

TEST_F(DesktopScaleTitles, TheBillPagesTitleIsAtLeastAsLargeAsTheProgramsText)
{
    SCOPED_TRACE(ScreenName());
    const QSize page = PageSize();
    setBills("2024-5", kMayBills);
    open(page);
    CViewExpenseTitle* title = area->Title();
    ASSERT_NE(title, nullptr);
    ASSERT_FALSE(title->TitleText().isEmpty());
    if (UnscaledWideScreen()) {
        EXPECT_EQ(title->height(), int(0.06 * page.height()));
    }
    EXPECT_GE(CViewExpenseTitle::TitleFontHeight(title->height()), uikit::ProgramTextPixelSize()) << title->height();
    // In the proportion a 100 % screen shows: no more than one and a half times the lists' text.
    const int listPixels = ListTextPixels(*area);
    ASSERT_GT(listPixels, 0);
    const double titleInk = TitleInkHeight(*title, 0, title->width());
    EXPECT_GT(titleInk, 0.0);
    EXPECT_LE(titleInk, 1.5 * listPixels) << "a title " << titleInk << " pixels high over " << listPixels << " pixel list text";
    // Nor smaller than the same words in the lists' text: on a 1366 x 768 screen at 150 % the strip
    // wrote its title in the program's smaller dialog text, under lists of larger rows.
    QFont listFont;
    for (const CListCtrlCl* list : area->findChildren<CListCtrlCl*>())
        if (list->isVisible() && QFontInfo(list->viewport()->font()).pixelSize() == listPixels)
            listFont = list->viewport()->font();
    const double listInk = WrittenInkHeight(title->TitleText(), listFont);
    EXPECT_GE(titleInk, listInk) << "a title " << titleInk << " pixels high over list text " << listInk << " pixels high";
    const QStringList cut = testsupport::CutTexts(area.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DesktopScaleTitles, TheReviewPagesTitleItsRoundAndItsButtonsAreAtLeastAsLargeAsTheProgramsText)
{
    SCOPED_TRACE(ScreenName());
    const QSize page = PageSize();
    openFirstMayBill(page, kMayBills);
    if (HasFatalFailure())
        return;
    CViewExpenseManageTitle* title = review->Title();
    ASSERT_NE(title, nullptr);
    // Its share of the page, or what its words need where that is more (1366 x 768, under a
    // toolbar tall enough to write its words as large as the lists'), and no higher than that.
    int wordsLeast = 20;
    while (wordsLeast < page.height() && (CViewExpenseManageTitle::TitleFontCellHeight(wordsLeast - 20) < uikit::ProgramTextPixelSize() ||
                                          CViewExpenseManageTitle::CountFontCellHeight(wordsLeast - 20) < uikit::ProgramTextPixelSize()))
        ++wordsLeast;
    if (UnscaledWideScreen()) {
        EXPECT_EQ(title->height(), std::max(int(0.06 * page.height()), wordsLeast)) << "its words need " << wordsLeast;
    }
    EXPECT_LE(title->height(), std::max(int(0.06 * page.height()), wordsLeast)) << "its words need " << wordsLeast;
    const int inner = title->height() - 20;
    EXPECT_GE(CViewExpenseManageTitle::TitleFontCellHeight(inner), uikit::ProgramTextPixelSize()) << title->height();
    EXPECT_GE(CViewExpenseManageTitle::CountFontCellHeight(inner), uikit::ProgramTextPixelSize()) << title->height();
    const int listPixels = ListTextPixels(*review);
    ASSERT_GT(listPixels, 0);
    const double titleInk = TitleInkHeight(*title, title->ScanButton()->geometry().right() + 1, title->width() * 3 / 5);
    EXPECT_GT(titleInk, 0.0);
    EXPECT_LE(titleInk, 1.5 * listPixels) << "a title " << titleInk << " pixels high over " << listPixels << " pixel list text";
    // The small picture buttons' captions grow with the desktop like every other text (they kept
    // 12 screen pixels at 150 and 200 %) and stay on their faces.
    const qreal ratio = title->devicePixelRatioF();
    for (CGdipButton* button : {title->BrowseButton(), title->ScanButton()}) {
        SCOPED_TRACE(button->Caption().toStdString());
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(title->rect().contains(button->geometry()));
        const int drawn = testsupport::WhiteCaptionHeight(*button);
        EXPECT_GE(drawn, uikit::ProgramTextPixelSize() * ratio * 3 / 4) << "a caption " << drawn << " screen pixels high";
        EXPECT_LT(drawn, button->height() * ratio);
        const QFontMetrics caption(button->CaptionFont());
        EXPECT_LE(caption.horizontalAdvance(button->Caption()), button->width());
    }
    const QStringList cut = testsupport::CutTexts(review.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
