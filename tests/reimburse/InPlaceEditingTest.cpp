// Editing the form's cells in place against the stand-in: where the editor opens, what each end
// of an edit sends and keeps, and what a refused or off-line save leaves.

#include "ReimburseTestBills.h"

#include "foundation/AnswerFailureText.h"
#include "platform/MessageBox.h"
#include "reimburse/CPageBillinputReimMain.h"

#include <QApplication>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTest>

#include "support/ShownPixels.h"
#include "support/TextRecorder.h"

using namespace reimbtest;

namespace {

const std::string kUpdatePath = "/agent/bill/invoice/updateSubsidy";
const char* const kUpdateFields[] = {"bid",         "billInfo",  "totalAcount", "totalAcountCn", "invId",     "allopatry",
                                     "invInfo",     "subsidy",   "openingBank", "accountNo",     "payee",     "otherInfo",
                                     "invoiceType", "trueAmount", "cause",      "costtype"};

class EditingTest : public ReimburseFixture
{
protected:
    void SetUp() override
    {
        ReimburseFixture::SetUp();
        theConfig.m_InvoiceSetups.payeeSwitch = 1;
        server.setAnswer(kUpdatePath, standin::ScriptedAnswer::Json(R"({"code":0,"msg":"成功"})"));
        host.resize(760, 620);
        page.setGeometry(0, 0, 720, 560);
        elsewhere.setGeometry(0, 580, 200, 30);
        page.SetSavedEditCallback([this] { ++refreshes; });
        host.show();
        QApplication::setActiveWindow(&host);
        page.SetBill(TravelBill());
        ASSERT_TRUE(FiguresIn(page));
        editor = page.viewport()->findChildren<QLineEdit*>().value(0);
        ASSERT_NE(editor, nullptr);
        server.clearRequests();
    }

    static ReimbBillInfo TravelBill()
    {
        ReimbBillInfo bill = Bill(1);
        bill.subsidy = QStringLiteral("客户拜访");
        bill.openingBank = QStringLiteral("中国工商银行");
        bill.accountNo = QStringLiteral("6222");
        bill.payee = QStringLiteral("赵磊");
        bill.billInfo.hasSubsidy = true;
        bill.billInfo.subsidyDays = 3;
        bill.billInfo.subsidyMoney = 150;
        return bill;
    }

    FaceRect Cell(const char* key) const { return page.EditCells().at(QString::fromUtf8(key)); }
    void ClickAt(QPoint point) { QTest::mouseClick(page.viewport(), Qt::LeftButton, Qt::NoModifier, point); }
    void Click(const char* key)
    {
        const FaceRect cell = Cell(key);
        ClickAt(QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    }
    // Opens the cell, puts the text in the editor and ends the edit with a click on the paper
    // outside every cell.
    void Type(const char* key, const QString& text)
    {
        Click(key);
        editor->setText(text);
        ClickAt(QPoint(2, 2));
    }
    std::vector<standin::RecordedRequest> Updates() const { return server.requestsFor(kUpdatePath); }
    // The sent fields that are not empty, besides the bid.
    static std::map<std::string, std::string> Given(const standin::RecordedRequest& request)
    {
        std::map<std::string, std::string> given;
        for (const char* name : kUpdateFields) {
            const std::string value = request.text(name).value_or("<missing>");
            if (std::string(name) != "bid" && !value.empty())
                given[name] = value;
        }
        return given;
    }
    const ReimbBillInfo& Copy() const { return page.Figures().Bill(); }

    QWidget host;
    CPageBillinputReimMain page{&host};
    QLineEdit elsewhere{&host};
    QLineEdit* editor = nullptr;
    int refreshes = 0;
};

using Fields = std::map<std::string, std::string>;

}  // namespace

TEST_F(EditingTest, TheEditorCoversTheClickedCellButNotFromItsBorder)
{
    const FaceRect purpose = Cell("出差事由");
    for (const QPoint border : {QPoint(purpose.left, purpose.top + 3), QPoint(purpose.left + 5, purpose.top),
                                QPoint(purpose.right, purpose.top + 3), QPoint(purpose.left + 5, purpose.bottom)}) {
        ClickAt(border);
        EXPECT_TRUE(editor->isHidden()) << border.x() << "," << border.y();
    }
    Click("出差事由");
    ASSERT_FALSE(editor->isHidden());
    EXPECT_EQ(editor->geometry(), purpose.toQRect());
    EXPECT_EQ(editor->text(), QStringLiteral("客户拜访"));
    // The whole text is selected: what is typed replaces it.
    EXPECT_EQ(editor->selectedText(), QStringLiteral("客户拜访"));
    EXPECT_TRUE(editor->hasFocus());
    EXPECT_EQ(page.EditKey(), QStringLiteral("出差事由"));

    // A click inside the open cell changes nothing; the paper outside every cell closes it.
    ClickAt(QPoint(purpose.left + 3, purpose.top + 3));
    EXPECT_FALSE(editor->isHidden());
    ClickAt(QPoint(2, 2));
    EXPECT_TRUE(editor->isHidden());
    EXPECT_TRUE(page.EditKey().isEmpty());

    // The days show to one decimal.
    Click("days");
    EXPECT_EQ(editor->text(), QStringLiteral("3.0"));
}

TEST_F(EditingTest, ASecondCellSavesTheFirstOnceThenOpens)
{
    Click("出差事由");
    editor->setText(QStringLiteral("项目验收"));
    Click("其他信息");
    const auto updates = Updates();
    ASSERT_EQ(updates.size(), 1u);
    std::vector<std::string> names;
    for (const auto& field : updates[0].fields)
        names.push_back(field.name);
    names.resize(std::size(kUpdateFields));  // the transport's own fields follow
    EXPECT_EQ(names, std::vector<std::string>(std::begin(kUpdateFields), std::end(kUpdateFields)));
    EXPECT_EQ(updates[0].text("bid"), "7");
    EXPECT_EQ(Given(updates[0]), (Fields{{"subsidy", "项目验收"}}));
    EXPECT_EQ(Copy().subsidy, QStringLiteral("项目验收"));
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(page.EditKey(), QStringLiteral("其他信息"));
    EXPECT_FALSE(editor->isHidden());
    EXPECT_EQ(editor->geometry(), Cell("其他信息").toQRect());
}

TEST_F(EditingTest, AnEmptiedTextIsOneBlankAfterAClickAndEmptyAfterAFocusLoss)
{
    Type("出差事由", QString());
    ASSERT_EQ(Updates().size(), 1u);
    EXPECT_EQ(Given(Updates()[0]), (Fields{{"subsidy", " "}}));
    EXPECT_EQ(Copy().subsidy, QStringLiteral(" "));
    Click("出差事由");
    EXPECT_EQ(editor->text(), QString());

    editor->setText(QString());
    elsewhere.setFocus();
    EXPECT_TRUE(editor->isHidden());
    ASSERT_EQ(Updates().size(), 2u);
    EXPECT_EQ(Given(Updates()[1]), Fields{});
    EXPECT_EQ(Copy().subsidy, QString());
    EXPECT_EQ(refreshes, 2);
}

TEST_F(EditingTest, SubsidyFiguresAreSentAsTextAndKeptInTheCopy)
{
    struct Case
    {
        const char* key;
        QString typed;
        const char* sent;  // nullptr: nothing is sent
        float days;
        float amount;
    };
    const Case cases[] = {
        {"days", QStringLiteral("2.5"), R"({"subsidy":{"days":2.5,"amount":125.00,"invCount":0,"invAmount":0.00}})",
         2.5f, 125.0f},
        {"subsidyAmount", QStringLiteral("125.0"), nullptr, 2.5f, 125.0f},  // as shown: unchanged
        {"subsidyAmount", QStringLiteral("125.26"), R"({"subsidy":{"days":2.5,"amount":125.26,"invCount":0,"invAmount":0.00}})",
         2.5f, 125.26f},
        {"subsidyAmount", QStringLiteral("125.3"), nullptr, 2.5f, 125.26f},  // shown rounded, not rewritten
        {"days", QStringLiteral("两天"), R"({"subsidy":{"days":0.0,"amount":0.00,"invCount":0,"invAmount":0.00}})",
         0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        server.clearRequests();
        Type(c.key, c.typed);
        const auto updates = Updates();
        if (c.sent) {
            ASSERT_EQ(updates.size(), 1u) << c.key << " " << c.typed.toStdString();
            EXPECT_EQ(Given(updates[0]), (Fields{{"billInfo", c.sent}}));
        } else {
            EXPECT_TRUE(updates.empty()) << c.key << " " << c.typed.toStdString();
        }
        EXPECT_FLOAT_EQ(Copy().billInfo.subsidyDays, c.days) << c.typed.toStdString();
        EXPECT_FLOAT_EQ(Copy().billInfo.subsidyMoney, c.amount) << c.typed.toStdString();
    }
}

// Typing into a figure replaces it and Enter saves it; what is kept is what the form shows, so
// the drawn days times the rate is the drawn amount (a caret left inside "3.0" made 3.04 of a
// typed 4, drawn as 3.0 beside an amount of 3.04 days).
TEST_F(EditingTest, TypedFiguresReplaceTheCellAreSavedByEnterAndKeptAsTheFormShowsThem)
{
    struct Case
    {
        const char* key;
        const char* typed;
        const char* sent;
        const char* drawnDays;
        const char* drawnAmount;
    };
    const Case cases[] = {
        {"days", "4", R"({"subsidy":{"days":4.0,"amount":200.00,"invCount":0,"invAmount":0.00}})", "4.0", "200.00"},
        {"days", "3.04", R"({"subsidy":{"days":3.0,"amount":150.00,"invCount":0,"invAmount":0.00}})", "3.0", "150.00"},
        {"days", "2.96", R"({"subsidy":{"days":3.0,"amount":150.00,"invCount":0,"invAmount":0.00}})", "3.0", "150.00"},
        {"subsidyAmount", "99.996", R"({"subsidy":{"days":3.0,"amount":100.00,"invCount":0,"invAmount":0.00}})", "3.0",
         "100.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.typed);
        server.clearRequests();
        Click(c.key);
        ASSERT_FALSE(editor->isHidden());
        QTest::keyClicks(editor, QString::fromUtf8(c.typed));
        EXPECT_EQ(editor->text(), QString::fromUtf8(c.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(editor->isHidden());
        EXPECT_TRUE(page.EditKey().isEmpty());
        const auto updates = Updates();
        ASSERT_EQ(updates.size(), 1u);
        EXPECT_EQ(Given(updates[0]), (Fields{{"billInfo", c.sent}}));

        QCoreApplication::processEvents();
        testsupport::TextRecorder recorder(page.viewport()->size());
        page.viewport()->render(&recorder);
        const testsupport::PaintedTexts drawn = recorder.Painted();
        EXPECT_TRUE(drawn.Has(QString::fromUtf8(c.drawnDays)));
        EXPECT_TRUE(drawn.Has(QString::fromUtf8(c.drawnAmount)));
    }
    EXPECT_EQ(refreshes, 4);
}

TEST_F(EditingTest, TypedDaysOutliveTheDaysCountedFromTheTrips)
{
    ReimbBillInfo bill = TravelBill();
    bill.billInfo.hasSubsidy = false;
    bill.invoices.push_back(TripInvoice({Trip("2024-3-1", "2024-3-4", "300")}));
    page.SetBill(bill);
    ASSERT_TRUE(FiguresIn(page));
    ASSERT_FLOAT_EQ(Copy().billInfo.subsidyDays, 4.0f);
    Type("days", QStringLiteral("2"));
    // The focus loss of the next edit takes the copy in again.
    Click("出差事由");
    elsewhere.setFocus();
    EXPECT_FLOAT_EQ(page.GetBill().billInfo.subsidyDays, 2.0f);
    EXPECT_FLOAT_EQ(page.GetBill().billInfo.subsidyMoney, 100.0f);
    EXPECT_EQ(page.GetBill().billInfo.subsidyAmount, QStringLiteral("100.00"));
}

TEST_F(EditingTest, TheAccountTakesDigitsOnlyAndTheBankDataGoesAsAPair)
{
    // Typed after the number on file (the editor opens with its text selected).
    Click("账号");
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("12ab3"));
    EXPECT_EQ(editor->text(), QStringLiteral("6222123"));
    Click("收款人姓名/账号名称");
    ASSERT_EQ(Updates().size(), 1u);
    EXPECT_EQ(Given(Updates()[0]), (Fields{{"openingBank", "中国工商银行"}, {"accountNo", "6222123"}}));
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral("ab"));
    EXPECT_EQ(editor->text(), QStringLiteral("赵磊ab"));

    Type("开户银行", QStringLiteral("中国银行"));
    ASSERT_EQ(Updates().size(), 3u);
    EXPECT_EQ(Given(Updates()[1]), (Fields{{"payee", "赵磊ab"}}));
    EXPECT_EQ(Given(Updates()[2]), (Fields{{"openingBank", "中国银行"}, {"accountNo", "6222123"}}));
    EXPECT_EQ(Copy().openingBank, QStringLiteral("中国银行"));
    EXPECT_EQ(refreshes, 3);
}

TEST_F(EditingTest, ARefusedOrOfflineSaveShowsOneBoxAndKeepsTheOldText)
{
    server.setAnswer(kUpdatePath, standin::ScriptedAnswer::Json(R"({"code":1,"msg":"失败"})"));
    // A real box takes the focus from the editor while it is up: that ends no second edit.
    platform::MessagePresenter previous = platform::SetMessagePresenter([&](const platform::MessageRequest& request) {
        elsewhere.setFocus();
        return previous(request);
    });
    Type("其他信息", QStringLiteral("加急"));
    EXPECT_EQ(Updates().size(), 1u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.requests()[0].flags & platform::MsgIconMask, platform::MsgIconError);
    EXPECT_EQ(boxes.texts()[0], AnswerFailureText(1, QString()));
    EXPECT_EQ(Copy().otherInfo, QString());
    EXPECT_TRUE(editor->isHidden());

    // Refused days stay in the copy for the next save or the submission.
    Type("days", QStringLiteral("4"));
    EXPECT_FLOAT_EQ(Copy().billInfo.subsidyDays, 4.0f);
    EXPECT_FLOAT_EQ(Copy().billInfo.subsidyMoney, 200.0f);

    network.setOnline(false);
    server.clearRequests();
    Type("收款人姓名/账号名称", QStringLiteral("李四"));
    EXPECT_TRUE(Updates().empty());
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.texts()[2], QStringLiteral("网络异常,请检查当前网络！"));
    EXPECT_EQ(Copy().payee, QStringLiteral("赵磊"));
    EXPECT_EQ(refreshes, 0);
    platform::SetMessagePresenter(previous);
}

TEST_F(EditingTest, ASubmittedBillOpensNoCell)
{
    const FaceRect purpose = Cell("出差事由");
    ReimbBillInfo submitted = TravelBill();
    submitted.reimbursementStateCode = 2;
    page.SetBill(submitted);
    ASSERT_TRUE(FiguresIn(page));
    ClickAt(QPoint(purpose.left + 5, purpose.top + 5));
    EXPECT_TRUE(editor->isHidden());
    EXPECT_TRUE(page.EditKey().isEmpty());
    EXPECT_TRUE(Updates().empty());
}

namespace {

// The rows of the image that hold dark grey ink (the editor's black text, not its blue frame),
// within the columns given.
std::pair<int, int> InkRows(const QImage& image, int fromX, int toX)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x)
            if (const QColor colour(image.pixel(x, y)); colour.lightness() < 110 && colour.hsvSaturation() < 60) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

}  // namespace

// At the room the work area gives the form page on the program's screen (541 x 469 of a
// 1600 x 900 work area) the form is drawn at its narrowest readable width and its rows are as low
// as they get: the editor's text still shows whole, no glyph cut at its top or bottom, in the
// subsidy days and in the bank cell.
TEST_F(EditingTest, TheEditorsTextShowsWholeInTheCellsOfTheFormAtItsSizeOnScreen)
{
    page.setGeometry(0, 0, 541, 469);
    page.SetBill(TravelBill());
    ASSERT_TRUE(FiguresIn(page));
    QCoreApplication::processEvents();
    const QString text = QStringLiteral("中国工商银行gjÁ");
    for (const char* key : {"days", "开户银行"}) {
        SCOPED_TRACE(key);
        ASSERT_LE(Cell(key).height(), 24) << "not the low rows of the form on screen";
        Click(key);
        ASSERT_TRUE(editor->isVisible());
        editor->setText(text);
        editor->setCursorPosition(0);
        editor->repaint();
        const QImage shown = testsupport::ShownPixels(*editor).convertToFormat(QImage::Format_RGB32);
        // The same text drawn where nothing cuts it, in the editor's font.
        const QFontMetrics metrics(editor->font());
        QImage free(metrics.horizontalAdvance(text) + 8, metrics.height() * 2, QImage::Format_RGB32);
        free.fill(Qt::white);
        {
            QPainter painter(&free);
            painter.setFont(editor->font());
            painter.setPen(Qt::black);
            painter.drawText(4, metrics.height() / 2 + metrics.ascent(), text);
        }
        const auto [freeTop, freeBottom] = InkRows(free, 0, free.width());
        // The editor's frame and its text cursor (at the start) stay out of the measure.
        const int frame = editor->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, editor) + 1;
        const auto [top, bottom] = InkRows(shown, frame + 3, shown.width() - frame);
        ASSERT_GE(top, 0) << "no text drawn";
        EXPECT_GE(bottom - top, freeBottom - freeTop) << "the glyphs are cut: " << bottom - top + 1 << " of "
                                                      << freeBottom - freeTop + 1 << " rows show, editor " << editor->height()
                                                      << " high";
        EXPECT_GT(top, 0);
        EXPECT_LT(bottom, shown.height() - 1);
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}

// The editor writes at the size the form writes the cell's text, on a small pane and a large one:
// it took the page's own font, the program's text, half the form's size on a large pane.
TEST_F(EditingTest, TheEditorWritesAtTheSizeTheFormWritesTheCell)
{
    for (const QSize size : {QSize(720, 560), QSize(1400, 900)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        host.resize(size + QSize(40, 100));
        page.setGeometry(QRect(QPoint(0, 0), size));
        page.SetBill(TravelBill());
        ASSERT_TRUE(FiguresIn(page));
        QCoreApplication::processEvents();
        testsupport::TextRecorder recorder(page.viewport()->size());
        page.viewport()->render(&recorder);
        const testsupport::PaintedTexts painted = recorder.Painted();
        const testsupport::DrawnText* shown = nullptr;
        for (const testsupport::DrawnText& drawn : painted.Texts())
            if (drawn.text == QStringLiteral("客户拜访"))
                shown = &drawn;
        ASSERT_NE(shown, nullptr) << "the cell's text is not drawn";
        Click("出差事由");
        ASSERT_TRUE(editor->isVisible());
        // A pixel apart at most, where the form narrows a text to its cell.
        EXPECT_LE(std::abs(QFontInfo(editor->font()).pixelSize() - QFontInfo(shown->font).pixelSize()), 1)
            << "editor " << QFontInfo(editor->font()).pixelSize() << ", form " << QFontInfo(shown->font).pixelSize();
        QTest::keyClick(editor, Qt::Key_Escape);
    }
}
