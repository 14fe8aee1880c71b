// The bar-code gun road and the capture keys of a host view, against the demo stand-in.

#include "CaptureFixture.h"
#include "invoicecapture/BarCodeEdit.h"
#include "invoicecapture/BarCodeText.h"

#include <QApplication>
#include <QInputMethodQueryEvent>
#include <QLineEdit>
#include <QPushButton>

using capturetest::CaptureFixture;

namespace {

// Split at the commas this gives eight fields plus an empty text after the last comma, which does
// not count. Counting from zero, field 2 is the code, 3 the number, 4 the amount, 5 the date and 6
// the check code. The tests expect 20240315 to become 2024-03-15, and the twenty digits of field 6
// to be cut to their last six, 567890.
constexpr const char* kEightFields = "01,04,044001900111,12345678,100.50,20240315,12345678901234567890,ab12,";

// Pins the parsing rules without a window or service: at least seven fields are needed, an empty
// amount is accepted, and a check code of six characters or fewer stays whole. The text of six
// commas splits into seven empty pieces, but the last is not counted, so six remain and the text
// is refused.
TEST(QrText, FieldsTwoToSixMakeTheRow)
{
    struct Case {
        const char* text;
        // When false, no row is expected and the remaining columns are never compared.
        bool taken;
        const char* code;
        const char* number;
        const char* amount;
        const char* date;
        const char* check;
    };
    const Case cases[] = {
        {kEightFields, true, "044001900111", "12345678", "100.50", "2024-03-15", "567890"},
        {"01,04,044001900111,12345678,100.50,20240315", false, "", "", "", "", ""},  // six fields
        {"01,04,044001900111,12345678,,20240315,123456", true, "044001900111", "12345678", "", "2024-03-15", "123456"},
        {"01,04,044001900111,12345678,9.00,20240315,ab12", true, "044001900111", "12345678", "9.00", "2024-03-15", "ab12"},
        {"a,b,c,d,e,2024,f", true, "c", "d", "e", "2024--24", "f"},  // contents are not validated
        {",,,,,,", false, "", "", "", "", ""},  // the empty text after the last comma is no field
        {"", false, "", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<InvoiceRowInfo> row = InvoiceRowFromQrText(QString::fromUtf8(c.text));
        // A failed ASSERT leaves the whole test, so the cases after it do not run; SCOPED_TRACE
        // names the text that failed.
        ASSERT_EQ(row.has_value(), c.taken);
        if (!row)
            continue;
        EXPECT_EQ(row->invoiceCode, QString::fromUtf8(c.code));
        EXPECT_EQ(row->invoiceNumber, QString::fromUtf8(c.number));
        EXPECT_EQ(row->totalAmount, QString::fromUtf8(c.amount));
        EXPECT_EQ(row->billingDate, QString::fromUtf8(c.date));
        EXPECT_EQ(row->checkCode, QString::fromUtf8(c.check));
        EXPECT_TRUE(row->spareText.isEmpty());
        EXPECT_TRUE(row->errorInfo.isEmpty());
    }
}

class BarCodeRoad : public CaptureFixture {
protected:
    // The host view with its bar-code button, the edit, another input and the capture keys.
    void buildView(CaptureFamily family)
    {
        // This must come first: useHost creates the host whose view becomes the parent of the
        // widgets below.
        CaptureController& capture = useHost(family);
        host->view.resize(600, 300);
        button = new QPushButton(QStringLiteral("条码枪"), &host->view);
        button->setGeometry(30, 40, 90, 28);
        other = new QLineEdit(&host->view);
        other->setGeometry(200, 40, 120, 28);
        edit = new BarCodeEdit(&host->view);
        capture.SetBarCodeControls(button, edit);
        capture.InstallKeys(&host->view);
        host->view.show();
        // Qt gives keyboard focus only to a widget in the active window, so without this the
        // hasFocus checks would fail.
        QApplication::setActiveWindow(&host->view);
    }

    // Plays one gun read: the characters, then the Enter that ends it. It does not wait for the
    // worker that Enter may start.
    void read(const char* text)
    {
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The view owns these widgets as their Qt parent; the pointers are only for access and are not
    // deleted here.
    QPushButton* button = nullptr;
    QLineEdit* other = nullptr;
    BarCodeEdit* edit = nullptr;
};

TEST_F(BarCodeRoad, EachEnterSendsTheGunTextForVerificationAndLeavesTheEditEmptyAndFocused)
{
    buildView(CaptureFamily::BillInvoiceList);
    EXPECT_TRUE(edit->isHidden());
    controller->OnBnClickedBarCode();
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(edit->isVisible());
    // buildView gives the edit no geometry, so a match shows that the controller laid it over the
    // button.
    EXPECT_EQ(edit->geometry(), button->geometry());
    ASSERT_TRUE(edit->hasFocus());
    // The gun types ASCII, whatever input method the user has on.
    EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodQueryEvent query(Qt::ImEnabled);  // what an input method asks the focused widget
    QApplication::sendEvent(edit, &query);
    EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());

    read(kEightFields);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(edit->hasFocus());
    // The count drops through queued completions, which have not had a chance to run yet, so the
    // worker still counts here.
    EXPECT_EQ(controller->m_nRunningWorkers, 1);
    read("01,04,044001900111,12345678,100.50,20240315");  // six fields: dropped
    read("01,04,044001900222,87654321,,20240316,1234");   // empty amount, short check code
    EXPECT_TRUE(edit->text().isEmpty());
    // Requests and stored invoices are complete only once the workers have ended, so everything
    // below depends on this wait.
    ASSERT_TRUE(waitForWorkers());

    const std::string path = "/agent/bill/invoice/verInvoiceReimb";
    ASSERT_EQ(server.requestsFor(path).size(), 2u);
    std::vector<std::string> codes = sent(path, "invoiceCode");
    std::sort(codes.begin(), codes.end());  // the two workers may reach the service in either order
    EXPECT_EQ(codes, (std::vector<std::string>{"044001900111", "044001900222"}));
    for (const auto& request : server.requestsFor(path)) {
        // Arrival order is not fixed, so the invoice code decides which read a request belongs to.
        const bool first = request.text("invoiceCode") == "044001900111";
        EXPECT_EQ(request.text("invoiceNumber").value_or(""), first ? "12345678" : "87654321");
        // The fallback differs from the empty string so that an amount sent empty, as in the
        // second read, can be told from one not sent at all.
        EXPECT_EQ(request.text("totalAmount").value_or("<none>"), first ? "100.50" : "");
        EXPECT_EQ(request.text("billingDate").value_or(""), first ? "2024-03-15" : "2024-03-16");
        EXPECT_EQ(request.text("checkCode").value_or(""), first ? "567890" : "1234");
        EXPECT_EQ(request.text("invoiceType").value_or(""), "10");
        EXPECT_EQ(request.text("collectionType").value_or(""), "2");
        EXPECT_EQ(request.text("invId").value_or(""), "0");
        EXPECT_EQ(request.text("bid").value_or(""), std::to_string(*host->bill));
        EXPECT_EQ(request.text("uid").value_or(""), std::to_string(theCurrentUser.uid));
    }
    const auto invoices = added();
    ASSERT_EQ(invoices.size(), 2u);
    for (const auto& invoice : invoices) {
        EXPECT_EQ(invoice.bid, *host->bill);
        EXPECT_EQ(invoice.collectionType, 2);
        EXPECT_EQ(invoice.invoiceType, 10);
    }
    // Each Enter started the polling; the last worker to end armed it again.
    ASSERT_FALSE(host->timers.empty());
    for (const auto& timer : host->timers)
        EXPECT_EQ(timer, std::make_pair(CaptureHost::kPollTimer, 2000));
    // The six-field read must be dropped without any message to the user.
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST_F(BarCodeRoad, LeavingTheEditDropsTheTextAndBringsTheButtonAndInputMethodsBack)
{
    buildView(CaptureFamily::BillInvoiceList);
    controller->OnBnClickedBarCode();
    // No Enter follows, so this is a half-finished read that moving the focus has to discard.
    QTest::keyClicks(edit, QStringLiteral("01,04,0440"));
    other->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(edit->isHidden());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(edit->testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QApplication::sendEvent(edit, &query);
    EXPECT_TRUE(query.value(Qt::ImEnabled).toBool());

    // Enter elsewhere is the host's, not a capture.
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(host->plainEnters, 1);
    EXPECT_EQ(controller->m_nRunningWorkers, 0);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(BarCodeRoad, CommandKeysGoToTheHostAndNewAndOpenDoNothing)
{
    buildView(CaptureFamily::BillInvoiceList);
    // Counts the key presses that get through to the widget, which shows whether a command key was
    // taken before it.
    struct CountingEdit : QLineEdit {
        using QLineEdit::QLineEdit;
        void keyPressEvent(QKeyEvent* event) override
        {
            if (event->key() != Qt::Key_Control)  // the test presses Ctrl itself before each key
                ++presses;
            QLineEdit::keyPressEvent(event);
        }
        int presses = 0;
    };
    // Created after InstallKeys has run, so the keys must also work for inputs added to the view
    // later.
    auto* input = new CountingEdit(&host->view);
    input->show();
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(host->relayedKeys, (std::vector<int>{Qt::Key_Return, Qt::Key_P}));
    QTest::keyClick(input, Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_E, Qt::ControlModifier);  // a shared key nobody named
    // None of the five Ctrl combinations may reach the input, whether it was relayed to the host
    // or had no effect.
    EXPECT_EQ(input->presses, 0);
    // Other keys still reach the input.
    QTest::keyClicks(input, QStringLiteral("ab"));
    EXPECT_EQ(input->presses, 2);
    EXPECT_EQ(input->text(), QStringLiteral("ab"));
    // Ctrl+Enter was relayed as a command key and must not count as a plain Enter as well.
    EXPECT_EQ(host->plainEnters, 0);
}

TEST_F(BarCodeRoad, ThePurchasePageReloadsItsCurrentPageAndPollsAtItsInterval)
{
    buildView(CaptureFamily::PurchasePage);
    controller->OnBnClickedBarCode();
    read(kEightFields);
    // Checked before waiting for the worker, so the reload has to come with the Enter itself.
    ASSERT_EQ(host->refreshes.size(), 1u);
    EXPECT_EQ(host->refreshes.front(), ListRefreshSteps(ListRefreshStep::ReloadCurrentPage));
    ASSERT_FALSE(host->timers.empty());
    // The interval comes from the host here, not the 2000 that the bill list uses.
    EXPECT_EQ(host->timers.front(), std::make_pair(CaptureHost::kPollTimer, host->pollInterval));
    ASSERT_TRUE(waitForWorkers());

    const std::string path = "/invoicepur/verInvoicePur";
    ASSERT_EQ(server.requestsFor(path).size(), 1u);
    EXPECT_EQ(sent(path, "invoiceType"), std::vector<std::string>{"10"});
    EXPECT_EQ(sent(path, "collectionType"), std::vector<std::string>{"2"});
    EXPECT_EQ(sent(path, "checkCode"), std::vector<std::string>{"567890"});
    // A purchase capture has its own service path, and nothing may go to the bill one.
    EXPECT_TRUE(server.requestsFor("/agent/bill/invoice/verInvoiceReimb").empty());
    const auto invoices = added();
    ASSERT_EQ(invoices.size(), 1u);
    EXPECT_TRUE(invoices.front().purchase);
}

}  // namespace
