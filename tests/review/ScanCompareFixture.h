#pragma once
// The scan-and-compare dialog over a bill of the demo stand-in, signed in as the agency's
// administrator: the test adds the bill's invoices and scanned pages to the stand-in's model and
// opens the dialog on the offscreen platform.

#include "admin/SignedInFixture.h"
#include "foundation/ListViewExDispInfo.h"
#include "review/CDlgExpenseManageScanCheck.h"
#include "review/CListViewEX.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "standin/model/Bills.h"
#include "standin/model/Invoices.h"
#include "standin/model/ScanPages.h"
#include "standin/model/Users.h"
#include "support/JpegBytes.h"
#include "support/Waits.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>

namespace scantest {

using standin::model::ModelData;

// One spec can feed both addInvoice and PageOf, so an invoice and the page paired with it agree in
// type, code, number and amount.
struct InvoiceSpec
{
    int type = 1;
    std::string code;
    std::string number;
    std::string amountTax;
    std::string costType = "交通费";
    std::string imgPath;
};

class ScanCompareFixture : public admintest::SignedInFixture
{
protected:
    void SetUp() override
    {
        admintest::SignedInFixture::SetUp();
        signIn(admintest::kAdmin);
        // Signing in has to come first: the bill's owner and company are looked up through
        // theCurrentUser.uid. The lookup takes the first company of that user, so the account
        // needs at least one. The write hands back the new bill's id.
        bid = server.context().model.write([&](ModelData& data) {
            const standin::model::User* me = data.users.find(theCurrentUser.uid);
            standin::model::Bill bill;
            bill.orgId = standin::model::CompaniesOf(data, *me).front()->orgId;
            bill.uid = theCurrentUser.uid;
            bill.state = standin::model::kWaiting;
            bill.billName = "三月差旅";
            return data.bills.add(bill);
        });
        // Pictures of different shape and colour: 300 by 200 red for an invoice, 200 by 300 blue
        // for a page. PageOf points at the second path; an invoice shows the first only when its
        // spec names it in imgPath.
        server.context().files.put("/img/invoice.jpg", testsupport::JpegBytes(300, 200, Qt::red), true);
        server.context().files.put("/img/page.jpg", testsupport::JpegBytes(200, 300, Qt::blue), true);
    }
    void TearDown() override
    {
        dialog.reset();  // its worker and fetches end before the document goes
        document.reset();
        admintest::SignedInFixture::TearDown();
    }

    // Returns the new invoice's id, which PageOf takes to pair a page with it. The company is read
    // from the stored bill, so the bill must already exist.
    int addInvoice(const InvoiceSpec& spec)
    {
        return server.context().model.write([&](ModelData& data) {
            standin::model::Invoice invoice;
            invoice.bid = bid;
            invoice.orgId = data.bills.find(bid)->orgId;
            invoice.uid = theCurrentUser.uid;
            invoice.invoiceType = spec.type;
            invoice.invoiceCode = spec.code;
            invoice.invoiceNumber = spec.number;
            invoice.amountTax = spec.amountTax;
            invoice.costType = spec.costType;
            invoice.imgPath = spec.imgPath;
            invoice.examineState = standin::model::kCheckPassed;
            return data.invoices.add(invoice);
        });
    }
    // The page is taken by value because its bid is overwritten here: whatever the caller set, it
    // lands on the fixture's bill.
    int addPage(standin::model::ScanPage page)
    {
        page.bid = bid;
        return server.context().model.write([&](ModelData& data) { return data.scans.add(page); });
    }
    // A page the service recognised as that invoice and paired with it.
    standin::model::ScanPage PageOf(int invId, const InvoiceSpec& spec, std::string batchNo = "17")
    {
        standin::model::ScanPage page;
        // The pairing itself is this id; the invoice fields copied below only make the page look
        // like its invoice.
        page.reimbId = invId;
        page.invoiceType = spec.type;
        page.invoiceCode = spec.code;
        page.invoiceNumber = spec.number;
        page.amountTax = spec.amountTax;
        page.batchNo = std::move(batchNo);
        page.imgPath = "/img/page.jpg";
        return page;
    }
    std::vector<standin::model::ScanPage> pagesInModel()
    {
        // Copies the pages out under the read, so the caller can go on to change the model while
        // walking the result.
        return server.context().model.read([&](const ModelData& data) {
            std::vector<standin::model::ScanPage> pages;
            for (const auto* page : data.scans.all())
                if (page->bid == bid) pages.push_back(*page);
            return pages;
        });
    }

    // The bill as the list under review holds it: its invoice records from the stand-in.
    ReimbBillInfo Bill()
    {
        ReimbBillInfo bill;
        bill.bid = bid;
        bill.billName = QStringLiteral("三月差旅");
        server.context().model.read([&](const ModelData& data) {
            for (const auto* stored : data.invoices.all()) {
                if (stored->bid != bid)
                    continue;
                InvoiceInfo invoice;
                invoice.invId = stored->invId;
                invoice.invoiceTypeCode = stored->invoiceType;
                invoice.invoiceTexts[InvoiceText::invoiceCode] = QString::fromStdString(stored->invoiceCode);
                invoice.invoiceTexts[InvoiceText::invoiceNumber] = QString::fromStdString(stored->invoiceNumber);
                invoice.invoiceTexts[InvoiceText::amountTax] = QString::fromStdString(stored->amountTax);
                invoice.invoiceTexts[InvoiceText::billingDate] = QString::fromStdString(stored->billingDate);
                // The seller has no slot among the invoice texts here; it travels as a named entry
                // in val, and an invoice without one gets no entry at all.
                if (!stored->salesName.empty()) {
                    InvFieldInfo seller;
                    seller.CloudName = QStringLiteral("salesName");
                    seller.strValue = QString::fromStdString(stored->salesName);
                    invoice.val.push_back(seller);
                }
                invoice.costType = QString::fromStdString(stored->costType);
                invoice.imgPath = QString::fromStdString(stored->imgPath);
                bill.invoices.push_back(invoice);
            }
            // The value is not used; the bill is filled through the captured reference.
            return 0;
        });
        return bill;
    }

    CDlgExpenseManageScanCheck& open()
    {
        dialog = std::make_unique<CDlgExpenseManageScanCheck>(*document);
        // The spy is attached before OnInitDialog so that timers started during initialisation are
        // recorded too. Opening again replaces it, and the earlier starts are lost.
        timers = std::make_unique<QSignalSpy>(dialog.get(), &CDlgExpenseManageScanCheck::timerStarted);
        // The dialog gets its bill before it is initialised. This is a snapshot: an invoice added
        // to the model afterwards is not in it.
        dialog->SetBill(Bill());
        dialog->OnInitDialog();
        dialog->show();
        return *dialog;
    }
    // Every (timer, period) the dialog started, in order.
    std::vector<std::pair<int, int>> timerStarts() const
    {
        std::vector<std::pair<int, int>> starts;
        for (const QList<QVariant>& call : *timers)
            starts.emplace_back(call.at(0).toInt(), call.at(1).toInt());
        return starts;
    }
    // Until the refresh stopped (a quiet tick of timer 1, then one of timer 2).
    bool waitForQuiet()
    {
        // False means the timers were still going when the wait gave up, so callers assert on the
        // result.
        return testsupport::WaitUntil([this] { return dialog->ActiveTimer() == 0; });
    }

    // A notification as the pane sends it.
    static ListViewExDispInfo Note(CListViewEX* pane, int code, int state, int value1, int value2 = 0,
                                   bool srcMatched = false, bool dstMatched = false, QPoint mouse = {})
    {
        ListViewExDispInfo info;
        // The header names the sending pane and its control id, as a receiver needs them to tell
        // one pane from another.
        info.hdr = {pane, pane->GetControlId(), code};
        info.nState = state;
        info.nValue1 = value1;
        info.nValue2 = value2;
        info.bSrcMatched = srcMatched;
        info.bDstMatched = dstMatched;
        info.ptMouse = mouse;
        return info;
    }
    static void Send(CListViewEX* pane, const ListViewExDispInfo& info) { emit pane->notification(info); }

    int bid = 0;
    // Declaration order matters: the document is built on services and the dialog on the document,
    // so each is constructed after what it uses and destroyed before it.
    FakeShellServices services;
    std::unique_ptr<CParvaneSysAgentDoc> document = std::make_unique<CParvaneSysAgentDoc>(services);
    std::unique_ptr<CDlgExpenseManageScanCheck> dialog;
    std::unique_ptr<QSignalSpy> timers;
};

}  // namespace scantest
