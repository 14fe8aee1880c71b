// The title strip of "我的报销单" and its floating state stamp: what the strip draws, how the
// stamp composes its picture, where it floats over the main window and when it is seen, and
// the keys the strip passes on.

#include "ExpenseWorkAreaFixture.h"

#include "reimburse/CDlgFloatingImage.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/CViewExpenseTitle.h"
#include "foundation/CCommonTool.h"
#include "uikit/TextScale.h"

#include <QTemporaryDir>

#include <algorithm>

using namespace reimbtest;

namespace {

bool IsWhite(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 255;
}

// Rows of the image that hold a dark pixel: the first and the last, (-1, -1) for none.
std::pair<int, int> InkRows(const QImage& image)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 96) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

bool AllWhite(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!IsWhite(image.pixel(x, y))) return false;
    return true;
}

bool AllTransparent(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

TEST(BillTitleStrip, BackgroundUntilATitleThenTheTextAloneOnWhite)
{
    CViewExpenseTitle strip;
    strip.resize(800, 61);
    // The shipped background, stretched across: its pale left end shows.
    const QImage background = strip.grab().toImage();
    EXPECT_FALSE(IsWhite(background.pixel(2, 30)));

    strip.SetTitleText(QStringLiteral("杭州青禾贸易有限公司"));
    const QImage titled = strip.grab().toImage();
    EXPECT_TRUE(IsWhite(titled.pixel(2, 30)));
    const auto [top, bottom] = InkRows(titled);
    ASSERT_GE(top, 10);
    EXPECT_LE(bottom, 50);  // inside the strip less 10 on every side
    // No larger than one and a half lines of the lists' text, however tall the strip.
    const int cap = uikit::LargestTitleCellHeight(theCommonTool.GetDpiScale());
    EXPECT_LE(bottom - top + 1, cap);

    // A missing background leaves the untitled strip white.
    strip.resize(800, 200);
    const auto [tallTop, tallBottom] = InkRows(strip.grab().toImage());
    EXPECT_LE(tallBottom - tallTop + 1, cap);
    for (const auto& [height, font] : {std::pair{30, 10}, {cap + 20, cap}, {61, cap}, {200, cap}})
        EXPECT_EQ(CViewExpenseTitle::TitleFontHeight(height), font) << height;

    strip.SetTitleText(QString());
    strip.LoadBackground(QStringLiteral("/nonexistent/Bg.jpg"));
    EXPECT_TRUE(AllWhite(strip.grab().toImage()));
}

// A long title stays clear of the state stamp floating over the strip's right part; without a
// stamp, or short, it stays centred on the strip.
TEST(BillTitleStrip, ALongTitleEndsBeforeTheStamp)
{
    const auto inkColumns = [](const QImage& image) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 96) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    QWidget window;
    auto* strip = new CViewExpenseTitle(&window);
    strip->setGeometry(0, 100, 1000, 61);
    window.resize(1100, 400);
    window.show();
    const int stampLeft = CViewExpenseTitle::StampRect(QRect(0, 0, 1000, 61), 0).left();
    const QString longTitle = QStringLiteral("杭州青禾贸易有限公司二〇二六年十二月华东区域市场推广差旅报销单");
    strip->SetTitleText(longTitle);
    const auto [wideFirst, wideLast] = inkColumns(strip->grab().toImage());
    EXPECT_GT(wideLast, stampLeft) << "without a stamp the title has the whole strip";
    strip->SetStateImage(4);
    ASSERT_TRUE(strip->FloatingImage() && strip->FloatingImage()->isVisible());
    const auto [first, last] = inkColumns(strip->grab().toImage());
    EXPECT_GE(first, 10);
    EXPECT_LT(last, stampLeft - 5);
    EXPECT_GT(last, stampLeft - 200) << "the room left of the stamp is used";

    strip->SetTitleText(QStringLiteral("差旅费"));
    const auto [shortFirst, shortLast] = inkColumns(strip->grab().toImage());
    EXPECT_LE(std::abs((shortFirst + shortLast) / 2 - 500), 3) << "a short title stays centred";
}

TEST(FloatingStamp, WhiteGoesTransparentAndInkIsDrawnAtTheInkOpacityByTheShareItCovers)
{
    QTemporaryDir folder;
    // White, red, and a half-covered red edge pixel of an anti-aliased picture with alpha.
    QImage withAlpha(3, 1, QImage::Format_ARGB32);
    withAlpha.setPixel(0, 0, qRgba(255, 255, 255, 255));
    withAlpha.setPixel(1, 0, qRgba(255, 0, 0, 255));
    withAlpha.setPixel(2, 0, qRgba(255, 0, 0, 128));
    const QString alphaFile = folder.filePath(QStringLiteral("alpha.png"));
    ASSERT_TRUE(withAlpha.save(alphaFile));
    const QImage composed = CDlgFloatingImage::ComposeOverlay(alphaFile, QSize(3, 1));
    EXPECT_EQ(qAlpha(composed.pixel(0, 0)), 0);
    EXPECT_EQ(composed.pixel(1, 0), qRgba(255, 0, 0, CDlgFloatingImage::kInkAlpha));
    // The edge is red ink covering half its pixel: red at half the ink's opacity, not a light
    // pink at full opacity (a ragged rim once scaled).
    const QRgb edge = composed.pixel(2, 0);
    EXPECT_NEAR(qAlpha(edge), CDlgFloatingImage::kInkAlpha * 128 / 255, 1);
    EXPECT_EQ(qRed(edge), 255);
    EXPECT_LE(qGreen(edge), 2);
    EXPECT_EQ(qGreen(edge), qBlue(edge));

    // A picture without alpha is taken as it is, stretched to any size without keeping its aspect.
    QImage plain(2, 1, QImage::Format_RGB32);
    plain.setPixel(0, 0, qRgb(255, 0, 0));
    plain.setPixel(1, 0, qRgb(0, 0, 255));
    const QString plainFile = folder.filePath(QStringLiteral("plain.bmp"));
    ASSERT_TRUE(plain.save(plainFile));
    const QImage stretched = CDlgFloatingImage::ComposeOverlay(plainFile, QSize(10, 40));
    ASSERT_EQ(stretched.size(), QSize(10, 40));
    for (const int y : {0, 39}) {
        EXPECT_EQ(stretched.pixel(0, y), qRgba(255, 0, 0, CDlgFloatingImage::kInkAlpha)) << y;
        EXPECT_EQ(stretched.pixel(9, y), qRgba(0, 0, 255, CDlgFloatingImage::kInkAlpha)) << y;
    }

    // Nothing readable: nothing seen.
    EXPECT_TRUE(AllTransparent(CDlgFloatingImage::ComposeOverlay(QString(), QSize(8, 8))));
    EXPECT_TRUE(AllTransparent(CDlgFloatingImage::ComposeOverlay(folder.filePath(QStringLiteral("none.png")), QSize(8, 8))));
}

TEST(FloatingStamp, EveryBillStateHasAShippedStampAndOtherStatesNone)
{
    const std::pair<int, const char*> states[] = {{1, "ReimCheckNoSubmit.png"}, {2, "ReimCheckWait.png"},
                                                  {3, "ReimCheckError.png"}, {4, "ReimCheckSuccess.png"},
                                                  {-1, ""}, {0, ""}, {5, ""}};
    for (const auto& [state, name] : states) {
        const QString path = CViewExpenseTitle::StateImagePath(state);
        EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8(name)) << state;
        if (*name) {
            EXPECT_FALSE(QImage(path).isNull()) << name;
        }
    }
}

TEST(FloatingStamp, FloatsOverTheStripInWindowCoordinatesAndFollowsIt)
{
    EXPECT_EQ(CViewExpenseTitle::StampRect(QRect(480, 135, 1440, 61), 1080), QRect(1416, 135, 61, 61));

    QWidget window;
    window.resize(1600, 900);
    auto* panel = new QWidget(&window);
    panel->setGeometry(400, 100, 1200, 300);
    auto* strip = new CViewExpenseTitle(panel);
    strip->setGeometry(80, 35, 1000, 61);
    window.show();
    const int screenHeight = strip->screen()->geometry().height();

    strip->SetStateImage(2);
    QPointer<CDlgFloatingImage> stamp = strip->FloatingImage();
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->parentWidget(), &window);
    EXPECT_TRUE(stamp->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(window.children().last(), stamp.data());  // on top
    EXPECT_TRUE(stamp->isVisible());
    EXPECT_EQ(stamp->geometry(), CViewExpenseTitle::StampRect(QRect(480, 135, 1000, 61), screenHeight));
    EXPECT_TRUE(stamp->ImagePath().endsWith(QStringLiteral("/ReimCheckWait.png")));

    strip->resize(1200, 61);
    EXPECT_EQ(stamp->geometry(), CViewExpenseTitle::StampRect(QRect(480, 135, 1200, 61), screenHeight));
    panel->move(300, 150);
    EXPECT_EQ(stamp->geometry(), CViewExpenseTitle::StampRect(QRect(380, 185, 1200, 61), screenHeight));

    // No bill: still placed and shown, with nothing to see.
    strip->SetStateImage(-1);
    EXPECT_TRUE(stamp->isVisible());
    EXPECT_TRUE(stamp->ImagePath().isEmpty());
    EXPECT_TRUE(AllTransparent(stamp->grab().toImage()));

    // Hidden with the strip and by its owner; shown again when both allow it.
    panel->hide();
    EXPECT_FALSE(stamp->isVisible());
    panel->show();
    EXPECT_TRUE(stamp->isVisible());
    strip->ShowFloatingImage(false);
    EXPECT_FALSE(stamp->isVisible());
    strip->ShowFloatingImage(true);
    EXPECT_TRUE(stamp->isVisible());

    delete strip;
    EXPECT_FALSE(stamp);
}

const std::string kBills = "[" + BillJson(31, "a", 1) + "," + BillJson(33, "c", 3) + "]";

TEST_F(ExpenseWorkAreaTest, TheShownBillsStampIsTheOnlyOneAndFollowsThePage)
{
    setBills("2024-6", kBills);
    open();
    for (const auto& [row, name] : {std::pair{0, "/ReimCheckNoSubmit.png"}, {1, "/ReimCheckError.png"}}) {
        Click(nav()->m_treeBill, month("2024-6")->child(row));
        QApplication::processEvents();  // the panes of the last layout go
        CDlgFloatingImage* stamp = area->Title()->FloatingImage();
        ASSERT_NE(stamp, nullptr);
        EXPECT_TRUE(stamp->ImagePath().endsWith(QLatin1String(name)));
        const auto stamps = area->findChildren<CDlgFloatingImage*>();
        EXPECT_EQ(std::count_if(stamps.begin(), stamps.end(), [](QWidget* w) { return w->isVisible(); }), 1);
        EXPECT_TRUE(stamp->isVisible());
    }
    CDlgFloatingImage* stamp = area->Title()->FloatingImage();
    area->LeavePage();
    EXPECT_FALSE(stamp->isVisible());
    // Entering shows the stamp of the strip then shown (the reload may have built a new one).
    area->EnterPage();
    waitForMonthLoads();
    QApplication::processEvents();
    ASSERT_NE(area->Title()->FloatingImage(), nullptr);
    EXPECT_TRUE(area->Title()->FloatingImage()->isVisible());
}

TEST_F(ExpenseWorkAreaTest, TheStripPassesCtrlEnterAndCtrlPOnInTheBillLayoutOnlyAndStopsEnterAndEscape)
{
    setBills("2024-6", kBills);
    open();
    QApplication::setActiveWindow(area.get());
    auto press = [this](Qt::Key key, Qt::KeyboardModifiers modifiers) {
        area->Title()->setFocus();
        QTest::keyClick(area->Title(), key, modifiers);
    };
    // The query layout: taken, nothing relayed (there is no form view).
    ASSERT_EQ(area->Layout(), CDlgExpenseWorkArea::kQueryLayout);
    EXPECT_TRUE(Key(area->Title(), Qt::Key_Return, Qt::ControlModifier));

    Click(nav()->m_treeBill, month("2024-6")->child(0));
    ASSERT_NE(area->FormView(), nullptr);
    QueuedCallCounter counter;
    area->FormView()->installEventFilter(&counter);
    press(Qt::Key_Return, Qt::ControlModifier);
    press(Qt::Key_P, Qt::ControlModifier);
    press(Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(counter.calls, 2);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        EXPECT_TRUE(Key(area->Title(), key)) << key;
}

}  // namespace

// The stamp stays inside its strip, on every screen and strip: reaching above it, it was drawn
// across the toolbar's bottom edge, below it over the tab of 报销明细表. It is as high as 12 % of
// the screen allow and the strip hold, round where its words fit a round seal, oval where not.
TEST(FloatingStamp, TheStampStaysInsideItsStrip)
{
    for (const int screenHeight : {768, 1000, 1080, 2160}) {
        for (const QRect strip : {QRect(480, 135, 1440, 61), QRect(300, 121, 800, 50), QRect(0, 0, 90, 40),
                                  QRect(10, 20, 1000, 300)}) {
            for (const int state : {1, 2, 3, 4}) {
                const QString words = CViewExpenseTitle::StateWords(state);
                const QRect stamp = CViewExpenseTitle::StampRect(strip, screenHeight, words);
                SCOPED_TRACE(testing::Message() << screenHeight << " strip " << strip.width() << "x" << strip.height() << " state " << state);
                EXPECT_TRUE(strip.contains(stamp));
                EXPECT_EQ(stamp.height(), std::min(static_cast<int>(0.12 * screenHeight), strip.height()));
                EXPECT_EQ(stamp.width(), std::min(CDlgFloatingImage::WidthFor(stamp.height(), words), strip.width()));
                EXPECT_GE(stamp.width(), std::min(stamp.height(), strip.width()));
            }
        }
    }
}

// The words of every state lie inside the seal's inner ring, at the buttons' caption size at the
// least, in the strips of a laptop's and a desktop's screen; tests/CMakeLists.txt runs this at 150
// and 200 % as well. 审核通过 had no room at 12 pixels on a 50 pixel stamp and shrank below it.
TEST(FloatingStamp, EveryStatesWordsLieInsideTheStampAtTheCaptionSize)
{
    for (const int stripHeight : {40, 50, 61, 90}) {
        for (const int state : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "state " << state << " in a " << stripHeight << " pixel strip");
            QWidget window;
            window.resize(700, 200);
            auto* strip = new CViewExpenseTitle(&window);
            strip->setGeometry(20, 30, 600, stripHeight);
            window.show();
            strip->SetStateImage(state);
            CDlgFloatingImage* stamp = strip->FloatingImage();
            ASSERT_TRUE(stamp && stamp->isVisible());
            EXPECT_TRUE(strip->geometry().contains(stamp->geometry())) << "the stamp leaves its strip";
            // The words' pixels: the stamp drawn with them against the stamp drawn without.
            const qreal ratio = stamp->devicePixelRatioF();
            const QImage with = stamp->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QString words = stamp->Words();
            stamp->SetWords(QString(), Qt::black);
            const QImage without = stamp->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(with.size(), without.size());
            QRect ink;
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x)
                    if (std::abs(qAlpha(with.pixel(x, y)) - qAlpha(without.pixel(x, y))) > 40) ink |= QRect(x, y, 1, 1);
            ASSERT_FALSE(ink.isEmpty()) << "no words drawn";
            // Inside the inner ring: every corner of the words' box within 39 % of the stamp's
            // width and height from its centre.
            const QPointF centre(with.width() / 2.0, with.height() / 2.0);
            for (const QPointF corner : {QPointF(ink.topLeft()), QPointF(ink.topRight()) + QPointF(1, 0), QPointF(ink.bottomLeft()) + QPointF(0, 1),
                                         QPointF(ink.bottomRight()) + QPointF(1, 1)}) {
                const double dx = (corner.x() - centre.x()) / (0.39 * with.width());
                const double dy = (corner.y() - centre.y()) / (0.39 * with.height());
                EXPECT_LE(dx * dx + dy * dy, 1.0) << words.toStdString() << " reach the ring at " << corner.x() << "," << corner.y()
                                                  << " of a " << with.width() << "x" << with.height() << " stamp";
            }
            // At the caption size: 12 pixels of 黑体 leave ink 11 high.
            EXPECT_GE(ink.height(), (CDlgFloatingImage::kLeastWordsPixels - 1) * ratio) << words.toStdString();
        }
    }
}

TEST(FloatingStamp, TheStatesWordsAreCrispAtTheStampsSize)
{
    // The stamp is 61 pixels in the program's strip: its words there must be strokes of the full
    // ink, not the faint smear of a large picture's letters scaled down. Their pixels are the
    // stamp's middle band, below the star and inside the inner ring. Every state also in a 50
    // pixel strip, where 审核通过 makes the stamp an oval one.
    for (const int state : {1, 2, 3, 4}) {
        for (const int side : {50, 61}) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", " << side << " pixels");
            QWidget window;
            window.resize(400, 200);
            QPalette white = window.palette();
            white.setColor(QPalette::Window, Qt::white);
            window.setPalette(white);
            window.setAutoFillBackground(true);
            auto* strip = new CViewExpenseTitle(&window);
            strip->setGeometry(0, 0, 400, side);
            window.show();
            strip->SetStateImage(state);
            CDlgFloatingImage* stamp = strip->FloatingImage();
            ASSERT_TRUE(stamp && stamp->isVisible());
            stamp->setGeometry(QRect(QPoint(10, 10), CViewExpenseTitle::StampRect(QRect(0, 0, 400, side), 2000, stamp->Words()).size()));
            const int width = stamp->width();
            const QImage shown = window.grab(stamp->geometry()).toImage().convertToFormat(QImage::Format_RGB32);
            // Full ink: the ink's colour laid over white at the ink's opacity; the lightness a
            // pixel of full ink has.
            const QColor ink = state == 4 ? QColor(0x14, 0xa0, 0x3c) : QColor(0xd9, 0x23, 0x2e);
            const auto over = [](int channel) { return 255 - (255 - channel) * CDlgFloatingImage::kInkAlpha / 255; };
            const int fullInk = QColor(over(ink.red()), over(ink.green()), over(ink.blue())).lightness();
            int inked = 0;
            int solid = 0;
            for (int y = side * 9 / 20; y < side * 3 / 4; ++y)
                for (int x = width / 4; x < width * 3 / 4; ++x) {
                    const int rise = 255 - QColor(shown.pixel(x, y)).lightness();
                    if (rise < 20)
                        continue;
                    ++inked;
                    solid += rise * 10 >= (255 - fullInk) * 9;
                }
            EXPECT_GT(inked, side) << "no words in the stamp's middle";
            EXPECT_GE(solid * 100, inked * 50) << solid << " of " << inked << " pixels at full ink";
        }
    }
}

// The words of 未提交 and 待审核 lay over the seal's star on the low stamps of a 100 % screen, and
// an oval seal stretched its star flat. The star's pixels are found in the stamp drawn without
// words, inside the inner ring's upper half, its smoothed edge counted: a clear row of paper
// lies between it and the words, and it keeps the round picture's shape (as wide as high).
TEST(FloatingStamp, TheWordsKeepClearOfTheStarAndTheStarKeepsItsShape)
{
    for (const int side : {28, 32, 36, 39, 44, 50, 61, 92, 120}) {
        for (const int state : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "state " << state << ", " << side << " pixels");
            QWidget window;
            window.resize(400, 200);
            const QString words = CViewExpenseTitle::StateWords(state);
            auto* stamp = new CDlgFloatingImage(&window);
            stamp->SetImagePath(CViewExpenseTitle::StateImagePath(state));
            stamp->SetWords(words, Qt::red);
            stamp->setGeometry(QRect(QPoint(10, 10), CViewExpenseTitle::StampRect(QRect(0, 0, 400, side), 2000, words).size()));
            window.show();
            stamp->show();
            const QImage with = stamp->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            stamp->SetWords(QString(), Qt::red);
            const QImage without = stamp->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(with.size(), without.size());
            const QPointF centre(with.width() / 2.0, with.height() / 2.0);
            QRect star;
            int wordsTop = with.height();
            for (int y = 0; y < with.height(); ++y)
                for (int x = 0; x < with.width(); ++x) {
                    if (std::abs(qAlpha(with.pixel(x, y)) - qAlpha(without.pixel(x, y))) > 10)
                        wordsTop = std::min(wordsTop, y);
                    const double dx = (x + 0.5 - centre.x()) / (0.33 * with.width());
                    const double dy = (y + 0.5 - centre.y()) / (0.33 * with.height());
                    if (y < centre.y() && dx * dx + dy * dy < 1.0 && qAlpha(without.pixel(x, y)) > 10)
                        star |= QRect(x, y, 1, 1);
                }
            ASSERT_FALSE(star.isEmpty()) << "no star";
            ASSERT_LT(wordsTop, with.height()) << "no words";
            EXPECT_GT(wordsTop, star.bottom() + 1) << words.toStdString() << " start at row " << wordsTop << ", the star ends at row "
                                                   << star.bottom() << " of " << with.height();
            // As wide as high within a quarter (a pixel on the smallest seals).
            EXPECT_LE(std::abs(star.width() - star.height()), std::max(1, star.height() / 4))
                << "a star " << star.width() << "x" << star.height() << " on a " << with.width() << "x" << with.height() << " seal";
        }
    }
}
