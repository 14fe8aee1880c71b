// Figures of one bill wherever the program shows them, on both bill pages: the demo cashier's
// bills read from the query list, the form, the printout and the exports of "我的报销单", then,
// once submitted, from the query list, the form and the detail table of "报销单审核", and once
// passed or rejected, from "我的报销单" again; and the bills whose invoice was deleted on
// "发票管理", on the same roads.

#include "reimburse/DemoBillFixture.h"

#include "export/NavigatorInvoiceExport.h"
#include "invoicecapture/CDlgBillInputManualInput.h"
#include "invoicecapture/CaptureController.h"
#include "foundation/AmountToChMoney.h"
#include "foundation/CCommonTool.h"
#include "support/JpegBytes.h"
#include "invoiceface/InvoiceFaceRenderer.h"
#include "invoicemanage/CDlgBillManageGetLevelDelete.h"
#include "invoicemanage/CViewBillManage.h"
#include "invoicemanage/DeleteRight.h"
#include "export/ScriptedExportQuestions.h"
#include "webservice/ReferenceDataLoading.h"
#include "platform/SpreadsheetReader.h"
#include "review/CDlgExpenseMgrWorkArea.h"
#include "review/CViewExpenseManageDetailTable.h"
#include "review/CViewExpenseManageMainTable.h"
#include "review/CViewExpenseManageReimbDetail.h"
#include "review/CViewExpenseManageTree.h"
#include "shell/StartupDataLoad.h"
#include "standin/model/Sessions.h"
#include "support/InvoiceListPagePeer.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/ModalDriver.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <set>

namespace {

using namespace reimbtest;

// A text as a failure message shows it readably.
std::string Text(const QString& text)
{
    return text.toStdString();
}

class DemoBillFiguresTest : public DemoBillFixture
{
protected:
    void TearDown() override
    {
        theConfig.m_vecInvType.clear();
        theConfig.m_vecAnnexType.clear();
        theConfig.m_vecTaxRate.clear();
        theConfig.m_vecExportField.clear();
        theDeleteRightSeconds = 0;
        theDeleteMobileCode.clear();
        theDeleteSession.clear();
        DemoBillFixture::TearDown();
    }

    // Adds to the bill an attachment record of its own, bound to none of its invoices: a copy of a
    // demo attachment's record.
    void giveOwnAttachment(int bid)
    {
        server.context().model.write([&](standin::model::ModelData& data) {
            for (const standin::model::Invoice* record : data.invoices.all()) {
                if (record->invoiceType != invoicekind::kAttachment) continue;
                standin::model::Invoice own = *record;
                own.invId = 0;
                own.bid = bid;
                own.annexid.clear();
                data.invoices.add(own);
                return;
            }
            ADD_FAILURE() << "the demo holds no attachment record";
        });
    }

    // The first bill the cashier entered in that state and of that type holding several invoices.
    standin::model::Bill enteredBill(int state, standin::model::BillType type)
    {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            for (const standin::model::Bill* bill : data.bills.all()) {
                if (bill->subId != 1005 || bill->state != state || bill->type != type) continue;
                int invoices = 0;
                for (const standin::model::Invoice* invoice : data.invoices.all())
                    invoices += invoice->bid == bill->bid && invoice->invoiceType != invoicekind::kAttachment;
                if (invoices > 1) return *bill;
            }
            return standin::model::Bill();
        });
    }
    // The records the service still keeps for the bill.
    int recordsOf(int bid)
    {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            int records = 0;
            for (const standin::model::Invoice* invoice : data.invoices.all()) records += invoice->bid == bid;
            return records;
        });
    }

    // On 发票管理: the bill's company, its first invoice found by its number, ticked and deleted
    // with Shift+Delete, the deletion right asked for by SMS when none is held. Gives the warning
    // the deletion showed.
    QString deleteOnManagementPage(const standin::model::Bill& bill)
    {
        const standin::model::Invoice invoice = server.context().model.read([&](const standin::model::ModelData& data) {
            for (const standin::model::Invoice* own : data.invoices.all()) {
                if (own->bid == bill.bid && own->invoiceType != invoicekind::kAttachment) return *own;
            }
            return standin::model::Invoice();
        });
        CViewBillManage page(nullptr, nullptr);
        page.resize(1600, 900);
        page.show();
        page.OnInitialUpdate();
        for (int i = 0; i < page.companyTree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* company = page.companyTree()->topLevelItem(i);
            if (company->data(0, Qt::UserRole).toInt() != bill.orgId) continue;
            page.companyTree()->setCurrentItem(company);
            page.OnNMClickCompanyTree(company);
        }
        static_cast<QLineEdit*>(page.control(CViewBillManage::EditInvoiceNumber))
            ->setText(QString::fromStdString(invoice.invoiceNumber));
        page.OnBnClickedQuery();
        const std::vector<InvoiceInfo>& rows = testsupport::Peek(page).pageInvoices();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const InvoiceInfo& listed) { return listed.invId == invoice.invId; });
        if (row == rows.end()) return QStringLiteral("<invoice %1 not listed>").arg(invoice.invId);
        testsupport::Peek(page).list()->SetCheck(int(row - rows.begin()), true);
        page.SyncCheckedInvoices();

        QString warning;
        const int boxesBefore = messages.count();
        if (CountDeleteRight() <= 0) {
            using Dialog = CDlgBillManageGetLevelDelete;
            modaldriver::WhenShown<Dialog>([&](Dialog* dialog) {
                warning = static_cast<QLabel*>(dialog->control(Dialog::StaticWarning))->text();
                static_cast<QPushButton*>(dialog->control(Dialog::ButtonGetCode))->click();
                static_cast<QLineEdit*>(dialog->control(Dialog::EditCode))
                    ->setText(QString::fromStdString(standin::model::Sessions::kDemoSmsCode));
                static_cast<QPushButton*>(dialog->control(Dialog::ButtonOk))->click();
            });
        }
        QKeyEvent shiftDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::ShiftModifier);
        QApplication::sendEvent(testsupport::Peek(page).list(), &shiftDelete);
        // Within the right the warning is the confirmation's text.
        if (warning.isEmpty() && messages.count() > boxesBefore) warning = messages.texts().value(boxesBefore);
        EXPECT_EQ(messages.texts().value(messages.count() - 1), QStringLiteral("删除完毕!"));
        page.stopJobs();
        return warning;
    }

    // The field dictionaries and tax rates the program reads at start-up, by which the bill's
    // invoices are read with their face fields and goods lines.
    // Types a 增值税普通发票 by hand into the cashier's draft bill on 我的报销单, each box found by
    // its caption and typed key by key (byKeys) or set whole, and gives the invoice once the list
    // shows it checked; shown gets each box's text as 确 定 saw it.
    InvoiceInfo typeVatInvoiceIntoDraft(const std::map<QString, QString>& typed, bool byKeys,
                                        std::map<QString, QString>* shown = nullptr)
    {
        const standin::model::Bill bill = draft(standin::model::kGeneralBill);
        EXPECT_GT(bill.bid, 0);
        if (!show(bill.orgId, bill.bid)) return InvoiceInfo();
        CViewExpenseList* view = area->InvoiceList();
        std::set<int> before;
        for (const InvoiceInfo& invoice : view->Bill().invoices) before.insert(invoice.invId);
        modaldriver::WhenShown<CDlgBillInputManualInput>([&](CDlgBillInputManualInput* dialog) {
            dialog->typeCombo()->setCurrentIndex(dialog->typeCombo()->findText(QStringLiteral("增值税普通发票")));
            for (size_t i = 0; i < dialog->inputs().size(); ++i) {
                auto* edit = qobject_cast<QLineEdit*>(dialog->inputs()[i]);
                const QString label = dialog->labels()[i]->text().remove(QLatin1Char(':'));
                if (!edit || !typed.count(label)) continue;
                if (byKeys) {
                    edit->setFocus();
                    QTest::keyClicks(edit, typed.at(label));
                } else {
                    edit->setText(typed.at(label));
                }
                if (shown) (*shown)[label] = edit->text();
            }
            dialog->OnBnClickedConfirm();
            dialog->OnBnClickedExit();
        });
        view->m_btnManual->click();
        InvoiceInfo listed;
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            for (const InvoiceInfo& invoice : view->Bill().invoices)
                if (!before.count(invoice.invId) && invoice.invoiceTypeCode == invoicekind::kVatOrdinary &&
                    invoice.examineStateCode != 4) {
                    listed = invoice;
                    return true;
                }
            return false;
        })) << "the invoice list never listed the checked hand-typed invoice";
        return listed;
    }
    void loadDictionaries()
    {
        QString version, message;
        const QString none = StartupDataLoad::kMissingFileVersion;
        ASSERT_EQ(theWebClient.GetInvoiceField(none, theConfig.m_vecInvType, version), 0);
        ASSERT_EQ(theWebClient.GetAnnexField(none, theConfig.m_vecAnnexType, version), 0);
        StartupDataLoad::SortFieldsBySortNumber(theConfig.m_vecInvType);
        StartupDataLoad::SortFieldsBySortNumber(theConfig.m_vecAnnexType);
        theWebClient.GetTaxRate(theConfig.m_vecTaxRate, message);
    }

    // Prints the form's bill and gives the bytes of the bill the service rendered for it, empty
    // (with a failure) where it rendered none.
    std::string printedBill(CViewExpenseShowTable& form, bool withDetailTable, int bid)
    {
        printBill(form, withDetailTable);
        const auto pdf = server.context().files.find("billpdf/" + std::to_string(bid) + ".pdf");
        if (!pdf) {
            ADD_FAILURE() << "the service rendered no bill " << bid;
            return {};
        }
        return pdf->bytes;
    }

    // Chooses the bill under its month on the review page and waits until its form shows it.
    static void chooseOnReviewPage(CDlgExpenseMgrWorkArea& review, int bid)
    {
        CViewExpenseManageTree* nav = review.Navigator();
        nav->m_nSelectBillId = bid;
        nav->LoadSelection(true);
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            return nav->RunningMonthLoads() == 0 && review.Layout() == CDlgExpenseMgrWorkArea::kBillLayout &&
                   review.MainTable() && review.MainTable()->Page()->GetBill().bid == bid;
        }));
    }

    // The hand-typed invoices of a bill: a train ticket 深圳北→广州南 of 74.60, a quota invoice of 面额
    // 9.995 and a 增值税普通发票 of 合计金额 1.005.
    struct HandTyped {
        int ticket = 0, quota = 0, vat = 0;
    };
    // Types them into the shown bill with 手动, the ticket dated `day`, and waits until the
    // invoice list lists them. An invoice dated after the bill's day is asked about, and taken.
    HandTyped typeInByHand(const QString& day, const QString& billDay)
    {
        CViewExpenseList* view = area->InvoiceList();
        std::set<int> before;
        for (const InvoiceInfo& invoice : view->Bill().invoices) before.insert(invoice.invId);
        modaldriver::WhenShown<CDlgBillInputManualInput>([&](CDlgBillInputManualInput* dialog) {
            const auto enter = [&](const QString& kind, const std::map<QString, QString>& typed) {
                const int at = dialog->typeCombo()->findText(kind);
                EXPECT_GE(at, 0) << Text(kind);
                dialog->typeCombo()->setCurrentIndex(at);
                bool afterTheBill = false;  // a date box left on today may be too
                for (size_t i = 0; i < dialog->inputs().size(); ++i) {
                    auto* edit = qobject_cast<QLineEdit*>(dialog->inputs()[i]);
                    auto* date = qobject_cast<CDateTimeCtrlEX*>(dialog->inputs()[i]);
                    const QString label = dialog->labels()[i]->text().remove(QLatin1Char(':'));
                    // Every field of these kinds is required; the ones that matter here are named.
                    if (edit) edit->setText(typed.count(label) ? typed.at(label) : QStringLiteral("1"));
                    if (date && typed.count(label)) date->SetTime(QDate::fromString(typed.at(label), Qt::ISODate));
                    if (date && date->GetTime().toString(Qt::ISODate) > billDay) afterTheBill = true;
                }
                const int boxesBefore = messages.count();
                if (afterTheBill) messages.queueAnswer(platform::AnswerYes);
                dialog->OnBnClickedConfirm();
                EXPECT_EQ(messages.count(), boxesBefore + (afterTheBill ? 1 : 0)) << Text(messages.texts().join(QLatin1Char('|')));
            };
            enter(QStringLiteral("火车票"), {{"乘车日期", day}, {"开车时间", "08:15"}, {"出发站", "深圳北"},
                                            {"到达站", "广州南"}, {"票价", "74.60"}, {"乘车人", "赵磊"},
                                            {"车票号", "E012345678"}});
            enter(QStringLiteral("通用定额发票"),
                  {{"地区", "广东"}, {"发票代码", "144031900111"}, {"发票号码", "00012345"}, {"面额", "9.995"}});
            enter(QStringLiteral("增值税普通发票"), {{"发票代码", "044001900111"}, {"发票号码", "12345678"},
                                                   {"校验码", "12345678901234567890"}, {"合计金额", "1.005"}});
            dialog->OnBnClickedExit();
        });
        view->m_btnManual->click();
        HandTyped typed;
        EXPECT_TRUE(testsupport::WaitUntil([&] {
            typed = {};
            for (const InvoiceInfo& invoice : view->Bill().invoices) {
                if (before.count(invoice.invId)) continue;
                if (invoice.invoiceTypeCode == invoicekind::kRailwayTicket) typed.ticket = invoice.invId;
                if (invoice.invoiceTypeCode == invoicekind::kQuota) typed.quota = invoice.invId;
                if (invoice.invoiceTypeCode == invoicekind::kVatOrdinary) typed.vat = invoice.invId;
            }
            return typed.ticket && typed.quota && typed.vat && !area->FormView()->MainPage()->FiguresPending();
        })) << "the invoice list never listed the hand-typed invoices";
        return typed;
    }
    // The text of the invoice's cell under that caption in the bill's invoice list.
    QString cellOf(int invId, const QString& caption)
    {
        CViewExpenseList* view = area->InvoiceList();
        const CListCtrlCl& list = *view->m_listInvoice;
        for (int row = 0; row < list.GetItemCount(); ++row) {
            if (view->Bill().invoices[size_t(row)].invId != invId) continue;
            for (int column = 0; column < list.GetColumnCount(); ++column)
                if (list.GetColumnTitle(column) == caption) return list.GetItemText(row, column);
        }
        return QStringLiteral("<no cell %1 of %2>").arg(caption).arg(invId);
    }
    // Chooses the fee type in the invoice's 费用类型 cell, as a user does (the choice is taken as
    // the box loses the keyboard), and waits until the form has its figures again.
    void chooseFeeType(int invId, const QString& feeType)
    {
        CViewExpenseList* view = area->InvoiceList();
        CListCtrlCl& list = *view->m_listInvoice;
        area->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !view->FeeTypes().empty(); }));
        for (int row = 0; row < list.GetItemCount(); ++row) {
            if (view->Bill().invoices[size_t(row)].invId != invId) continue;
            for (int column = 0; column < list.GetColumnCount(); ++column) {
                if (list.GetColumnTitle(column) != QStringLiteral("费用类型")) continue;
                QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.GetSubItemRect(row, column).center());
                ASSERT_TRUE(view->m_comboFeeType->isVisible());
                view->m_comboFeeType->setCurrentText(feeType);
                list.setFocus();
                ASSERT_TRUE(testsupport::WaitUntil([&] {
                    return cellOf(invId, QStringLiteral("费用类型")) == feeType &&
                           !area->FormView()->MainPage()->FiguresPending();
                })) << Text(cellOf(invId, QStringLiteral("费用类型")));
                return;
            }
        }
        FAIL() << "no 费用类型 cell for invoice " << invId;
    }

    // The amount in capitals the printed bill's first page states.
    static QString PrintedCapitals(const std::string& pdf)
    {
        static const QStringList labels{"收款人", "开户行", "账号"};
        return ValueAfter(PageLines(pdf, 0), QStringLiteral("金额大写"), labels);
    }
    // Every word of the printed 报销明细表 (the pages after the bill's).
    static QStringList DetailTableWords(const std::string& pdf)
    {
        QStringList words;
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(QByteArray::fromStdString(pdf));
        for (int page = 1; document && page < document->numPages(); ++page)
            for (const QStringList& line : PageLines(pdf, page)) words << line;
        return words;
    }
    // The count and money the printed bill's first page states.
    static ListedBill PrintedFigures(const std::string& pdf)
    {
        static const QStringList labels{"报销人", "部门", "项目", "业务", "发票张数", "报销金额", "收款人", "开户行", "账号"};
        const std::vector<QStringList> billPage = PageLines(pdf, 0);
        return {ValueAfter(billPage, QStringLiteral("发票张数"), labels), ValueAfter(billPage, QStringLiteral("报销金额"), labels)};
    }
};

// One bill's count and money read the same wherever the bill shows them, also when it holds an
// attachment record of its own, which is no invoice: its row in the month's
// query list of 我的报销单 (as a draft and once submitted) and of 报销单审核, the form, the printed
// bill, and what 提交 sends; and its invoices come to the same sum in the 报销明细表 on screen
// and printed and in the Excel export of its invoices, which has a row, as the one-file PDF
// export has a page, for each of them.
TEST_F(DemoBillFiguresTest, EveryPlaceStatesTheBillsCountAndMoneyAlike)
{
    signIn(admintest::kCashier);
    loadDictionaries();
    showInvoiceColumns({{"invoiceType", "发票类型"}, {"invoiceNumber", "发票号码"}, {"costType", "费用类型"},
                        {"trueAmount", "实报金额"}, {"cause", "事由"}});
    openArea();
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    testsupport::ScopedPdfPrinter printer{folder.filePath(QStringLiteral("bill.pdf"))};
    printer.Use(QSize(595, 842), QPageLayout::Portrait);
    // The columns of the export template chosen in the save dialog.
    for (const auto& [key, caption] : {std::pair{"invoiceNumber", "发票号码"}, {"trueAmount", "实报金额"}}) {
        InvFieldInfo column;
        column.CloudName = QString::fromUtf8(key);
        column.strOtherName = QString::fromUtf8(caption);
        theConfig.m_vecExportField.push_back(column);
    }

    struct Submitted {
        standin::model::Bill bill;
        ListedBill figures;
        QString invoiceSum;
    };
    std::vector<Submitted> submitted;
    for (const standin::model::BillType type : {standin::model::kTravelBill, standin::model::kGeneralBill}) {
        SCOPED_TRACE("bill type " + std::to_string(type));
        const standin::model::Bill bill = draft(type);
        ASSERT_GT(bill.bid, 0);
        giveOwnAttachment(bill.bid);

        // Invoices typed in by hand add their money to the cent: 74.60 + 10.00 + 1.01, the quota
        // invoice's 9.995 and the VAT invoice's 1.005 held to cents where typed (and checked as
        // typed, with no tax made up). The ticket travels on a day the bill already travels, so a
        // subsidy stays.
        CViewExpenseShowTable* before = show(bill.orgId, bill.bid);
        ASSERT_NE(before, nullptr);
        const double totalBefore = FormFigures(*before->MainPage()).total.toDouble();
        const std::vector<TravelAllopatry> tripsBefore = before->MainPage()->GetBill().billInfo.allopatry;
        const QString day = tripsBefore.empty() ? QDate::currentDate().toString(Qt::ISODate) : tripsBefore.front().leaveDate;
        const HandTyped typed = typeInByHand(day, QString::fromStdString(bill.createTime.substr(0, 10)));
        ASSERT_TRUE(typed.ticket && typed.quota && typed.vat);
        // The travel bill's ticket, given the trip fee in the list's cell, is a trip of the form.
        if (type == standin::model::kTravelBill) {
            ASSERT_NO_FATAL_FAILURE(chooseFeeType(typed.ticket, QStringLiteral("异地交通费")));
            const std::vector<TravelAllopatry> trips = area->FormView()->MainPage()->GetBill().billInfo.allopatry;
            const auto trip = std::find_if(trips.begin(), trips.end(), [&](const TravelAllopatry& t) { return t.invId == typed.ticket; });
            ASSERT_NE(trip, trips.end()) << "the ticket given the trip fee is no trip of the form";
            EXPECT_EQ(Text(trip->from + QStringLiteral("→") + trip->to + QLatin1Char(' ') + trip->leaveDate),
                      Text(QStringLiteral("深圳北→广州南 ") + day));
            // The service's trips read back as six-decimal reals.
            EXPECT_EQ(Text(QString::asprintf("%.2f", trip->amount.toDouble())), "74.60");
            EXPECT_EQ(trips.size(), tripsBefore.size() + 1);
            // The service holds the trip too.
            server.context().model.read([&](const standin::model::ModelData& data) {
                const std::string stored = data.invoices.find(typed.ticket)->allopatry;
                EXPECT_NE(stored.find("深圳北"), std::string::npos) << stored;
                return 0;
            });
        }
        for (const auto& [invId, amount] : {std::pair{typed.ticket, "74.60"}, {typed.quota, "10.00"}, {typed.vat, "1.01"}})
            EXPECT_EQ(Text(cellOf(invId, QStringLiteral("实报金额"))), amount) << "invoice " << invId;
        EXPECT_EQ(Text(FormFigures(*area->FormView()->MainPage()).total), Text(QString::asprintf("%.2f", totalBefore + 85.61)))
            << "the form does not count the hand-typed invoices' money";

        const ListedBill listedDraft = listedIn(area->Navigator(), [&] { return area->QueryList(); }, bill);

        CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
        ASSERT_NE(form, nullptr);
        const ReimbBillInfo shown = form->MainPage()->GetBill();
        const ListedBill formFigures = FormFigures(*form->MainPage());
        ASSERT_GT(shown.invoices.size(), 1u);
        EXPECT_EQ(listedDraft, formFigures) << "the draft's row in the query list and the form disagree";

        // What the bill's invoices come to, as the 报销明细表 on screen draws it.
        const QStringList detailTotals = DetailTotals(*form->DetailPage());
        ASSERT_EQ(detailTotals.size(), 3) << detailTotals.join(QLatin1Char('|')).toStdString();
        const QString invoiceSum = detailTotals[1];
        if (type == standin::model::kGeneralBill) {
            EXPECT_EQ(Text(invoiceSum), Text(formFigures.total)) << "the 报销明细表 and the form disagree";
        }

        // The printed bill and 报销明细表; its amount in capitals as the screen writes the same figure.
        const std::string pdf = printedBill(*form, true, bill.bid);
        EXPECT_EQ(PrintedFigures(pdf), formFigures) << "the printed bill and the form disagree";
        EXPECT_EQ(Text(PrintedCapitals(pdf)), Text(AmountToChMoney(formFigures.total.toDouble())))
            << "the printed 金额大写 and the screen's disagree";
        const QStringList printedDetail = LineStarting(pdf, 1, {QStringLiteral("合计")});
        const QStringList shownDetail{formFigures.count + QStringLiteral("张"), detailTotals[0], invoiceSum};
        EXPECT_EQ(Text(printedDetail.mid(1).join(QLatin1Char(' '))), Text(shownDetail.join(QLatin1Char(' '))))
            << "the printed 报销明细表 and the one on screen disagree";

        // The Excel export of the bill's invoices, by a template that takes every kind they are of.
        QStringList kinds;
        for (const InvoiceInfo& invoice : shown.invoices)
            kinds << QString::number(invoice.invoiceTypeCode);
        auto excel = std::make_unique<ScriptedExportQuestions>();
        const QString workbook = folder.filePath(QStringLiteral("invoices-%1").arg(bill.bid));
        const ExportModInfo everyKind = ScriptedExportQuestions::Template(kinds.join(QLatin1Char(',')).toUtf8().constData());
        excel->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, workbook, ExportSaveAnswer::PdfUnset, everyKind);
        area->Navigator()->InvoiceExport().SetQuestions(std::move(excel));
        area->Navigator()->OnExportInvoices();
        platform::SpreadsheetReader reader;
        ASSERT_TRUE(reader.load(workbook + QStringLiteral(".xlsx"))) << reader.errorString().toStdString();
        double exportedSum = 0;
        for (int row = 1; row <= reader.sheet().lastRow(); ++row)
            exportedSum += reader.sheet().cell(row, 1).text.toDouble();
        EXPECT_EQ(Text(QString::number(reader.sheet().lastRow())), Text(formFigures.count)) << "the Excel export lost invoices";
        EXPECT_EQ(Text(QString::asprintf("%.2f", exportedSum)), Text(invoiceSum))
            << "the Excel export and the 报销明细表 disagree";
        // Each invoice goes by one number: its 发票号码 in the list, in the export and on the printed
        // 报销明细表, the hand-typed ticket's 车票号 too.
        QStringList listedNumbers, exportedNumbers;
        for (const InvoiceInfo& invoice : shown.invoices)
            listedNumbers << cellOf(invoice.invId, QStringLiteral("发票号码"));
        for (int row = 1; row <= reader.sheet().lastRow(); ++row)
            exportedNumbers << reader.sheet().cell(row, 0).text;
        EXPECT_EQ(Text(cellOf(typed.ticket, QStringLiteral("发票号码"))), "E012345678");
        listedNumbers.sort();
        exportedNumbers.sort();
        EXPECT_EQ(Text(exportedNumbers.join(QLatin1Char(' '))), Text(listedNumbers.join(QLatin1Char(' '))))
            << "the export and the list name the invoices by other numbers";
        const QStringList printedWords = DetailTableWords(pdf);
        for (const QString& number : listedNumbers)
            EXPECT_TRUE(number.isEmpty() || printedWords.contains(number))
                << "the printed 报销明细表 has no invoice numbered " << Text(number);

        // The invoices exported into one PDF file, a page each.
        auto pdfExport = std::make_unique<ScriptedExportQuestions>();
        const QString pdfPath = folder.filePath(QStringLiteral("invoices-%1").arg(bill.bid));
        pdfExport->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Pdf, pdfPath, ExportSaveAnswer::PdfOneFile);
        area->Navigator()->InvoiceExport().SetQuestions(std::move(pdfExport));
        area->Navigator()->OnExportInvoices();
        const std::unique_ptr<Poppler::Document> exported = Poppler::Document::load(pdfPath + QStringLiteral(".pdf"));
        ASSERT_NE(exported, nullptr);
        EXPECT_EQ(Text(QString::number(exported->numPages())), Text(formFigures.count)) << "the PDF export lost invoices";

        server.clearRequests();
        form->OnBnClickedSubmit();
        settle();
        ASSERT_EQ(stateOf(bill.bid), 2);
        EXPECT_EQ(sent("/agent/bill/submitBill", "invSum"), std::vector<std::string>{Text(formFigures.count)});
        EXPECT_EQ(sent("/agent/bill/submitBill", "totalAcount"), std::vector<std::string>{Text(formFigures.total)});
        EXPECT_EQ(listedIn(area->Navigator(), [&] { return area->QueryList(); }, bill), formFigures)
            << "the submitted bill's row in the query list and the form disagree";
        submitted.push_back({bill, formFigures, invoiceSum});
    }
    // No box but the questions of typed invoices dated after their bill.
    const QStringList boxes = messages.texts().filter(QRegularExpression(QStringLiteral("^(?!.*晚于报销单的报销日期)")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();

    // The agency's super administrator, who reviews every client company, sees the submitted
    // bills with the figures their author saw.
    area.reset();
    signIn(admintest::kAdmin);
    CDlgExpenseMgrWorkArea review(QRect(0, 0, 1600, 900), &document);
    review.resize(1600, 900);
    review.show();
    ASSERT_TRUE(review.OnCreate());
    for (const auto& [bill, figures, invoiceSum] : submitted) {
        SCOPED_TRACE("bill type " + std::to_string(bill.type));
        CViewExpenseManageTree* nav = review.Navigator();
        EXPECT_EQ(listedIn(nav, [&] { return review.QueryList(); }, bill), figures)
            << "the review page's query list and the author's form disagree";
        ASSERT_NO_FATAL_FAILURE(chooseOnReviewPage(review, bill.bid));
        EXPECT_EQ(FormFigures(*review.MainTable()->Page()), figures) << "the reviewer's form and the author's disagree";
        EXPECT_EQ(Text(DetailTotals(*review.DetailTable()->Page()).value(1)), Text(invoiceSum))
            << "the reviewer's 报销明细表 and the author's disagree";
    }
    review.stopJobs();

    // Decided, the bills state the same figures to their author: the general one passed, the
    // travel one rejected as a whole, as the reviewer's decision pane sends them.
    for (const auto& [bill, figures, invoiceSum] : submitted) {
        QString message;
        const int code = bill.type == standin::model::kGeneralBill
                             ? theWebClient.DoPass(bill.bid, theCurrentUser.uid, theCurrentUser.name, 0, message)
                             : theWebClient.DoReject(bill.bid, QStringLiteral("[]"),
                                                     QStringLiteral(R"({"bill":"发票不全"})"), theCurrentUser.uid,
                                                     theCurrentUser.name, 0, message);
        ASSERT_EQ(code, 0) << Text(message);
    }
    signIn(admintest::kCashier);
    openArea();
    for (const auto& [bill, figures, invoiceSum] : submitted) {
        SCOPED_TRACE("decided bill type " + std::to_string(bill.type));
        ASSERT_EQ(stateOf(bill.bid), bill.type == standin::model::kGeneralBill ? 4 : 3);
        EXPECT_EQ(listedIn(area->Navigator(), [&] { return area->QueryList(); }, bill), figures)
            << "the decided bill's row in the query list and its form before disagree";
        CViewExpenseShowTable* form = show(bill.orgId, bill.bid);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(FormFigures(*form->MainPage()), figures) << "the decided bill's form and its form before disagree";
        EXPECT_EQ(Text(DetailTotals(*form->DetailPage()).value(1)), Text(invoiceSum))
            << "the decided bill's 报销明细表 and its 报销明细表 before disagree";
    }
}

// 导出发票 of both navigators exports the bill as it is now, not as the navigator first read it:
// after 图片 captured an invoice into the bill the author has open, and after the bill gained an
// invoice while the reviewer had it open. Every invoice is counted in the closing words, those the
// template does not take named there, and the workbook holds a row for each one exported.
TEST_F(DemoBillFiguresTest, BothNavigatorsExportTheBillAsItIsNowAndCountEveryInvoice)
{
    signIn(admintest::kCashier);
    loadDictionaries();
    openArea();
    QTemporaryDir scratch;
    const QDir folder(scratch.path());
    const ScopedExportColumn column("invoiceNumber", "发票号码");
    const standin::model::Bill bill = draft(standin::model::kGeneralBill);
    ASSERT_GT(bill.bid, 0);
    ASSERT_NE(show(bill.orgId, bill.bid), nullptr);
    // The bill's invoices in the service: number and kind, in no order.
    const auto invoicesNow = [&] {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            std::map<QString, int> kinds;
            for (const standin::model::Invoice* invoice : data.invoices.all()) {
                if (invoice->bid == bill.bid && invoice->invoiceType != invoicekind::kAttachment)
                    kinds[QString::fromStdString(invoice->invoiceNumber)] = invoice->invoiceType;
            }
            return kinds;
        });
    };
    const std::map<QString, int> before = invoicesNow();
    ASSERT_FALSE(before.empty());

    // 图片: a picture captured into the open bill, listed by the page once the service has it.
    const QString picture = theCommonTool.GetTempWorkPath() + QStringLiteral("captured.jpg");
    {
        QFile out(picture);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(testsupport::JpegBytes(40, 30)));
    }
    ThreadData batch;
    batch.nCollectionType = CaptureController::ImageFiles;
    batch.vecPaths = {picture};
    batch.vecFileName = {QStringLiteral("captured.jpg")};
    area->InvoiceList()->Capture().StartUploadWorker(batch);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return area->InvoiceList()->Bill().invoices.size() >= before.size() + 1 && invoicesNow().size() == before.size() + 1;
    })) << "the captured invoice never reached the bill";
    std::map<QString, int> now = invoicesNow();
    QString captured;
    for (const auto& [number, kind] : now)
        if (!before.count(number)) captured = number;
    ASSERT_FALSE(captured.isEmpty());

    // Exports the bill from a navigator with a template of those kinds; gives the closing words
    // and the numbers of the workbook's rows.
    const auto exportWith = [&](CViewExpenseTree* nav, const QStringList& kinds, const QString& name) {
        auto questions = std::make_unique<ScriptedExportQuestions>();
        const QString workbook = folder.filePath(name);
        questions->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, workbook, ExportSaveAnswer::PdfUnset,
                                                        ScriptedExportQuestions::Template(kinds.join(',').toUtf8().constData()));
        nav->InvoiceExport().SetQuestions(std::move(questions));
        nav->OnExportInvoices();
        QStringList rows;
        platform::SpreadsheetReader reader;
        EXPECT_TRUE(reader.load(workbook + QStringLiteral(".xlsx"))) << Text(name);
        for (int row = 1; row <= reader.sheet().lastRow(); ++row)
            rows << reader.sheet().cell(row, 0).text;
        rows.sort();
        return std::pair{nav->InvoiceExport().LastEndText(), rows};
    };
    const auto numbers = [](const std::map<QString, int>& invoices, int leaveOutKind = -1) {
        QStringList list;
        for (const auto& [number, kind] : invoices)
            if (kind != leaveOutKind) list << number;
        list.sort();
        return list;
    };
    const auto kindsOf = [](const std::map<QString, int>& invoices, int leaveOutKind = -1) {
        std::set<int> kinds;
        for (const auto& [number, kind] : invoices)
            if (kind != leaveOutKind) kinds.insert(kind);
        QStringList list;
        for (int kind : kinds) list << QString::number(kind);
        return list;
    };

    // Every kind: every invoice, the captured one among them.
    const auto [everyText, everyRows] = exportWith(area->Navigator(), kindsOf(now), QStringLiteral("author-every"));
    // The closing words count every invoice and say where the workbook went.
    EXPECT_TRUE(everyText.startsWith(QStringLiteral("共导出 %1 条数据！ 保存位置：").arg(now.size())) &&
                everyText.endsWith(QStringLiteral("/author-every.xlsx")))
        << Text(everyText);
    EXPECT_EQ(everyRows, numbers(now));
    // Without the captured invoice's kind: the others exported, those of its kind named as not
    // fitting the template.
    const int capturedKind = now.at(captured);
    const QStringList kept = numbers(now, capturedKind);
    const auto [partText, partRows] = exportWith(area->Navigator(), kindsOf(now, capturedKind), QStringLiteral("author-part"));
    EXPECT_EQ(partRows, kept);
    const int leftOut = int(now.size()) - int(kept.size());
    EXPECT_TRUE(partText.startsWith(QStringLiteral("共导出 %1 条数据！(%2 张不符合模板").arg(kept.size()).arg(leftOut)))
        << Text(partText);
    EXPECT_TRUE(partText.contains(captured)) << Text(partText);
    EXPECT_EQ(messages.count(), 0) << messages.texts().join("|").toStdString();

    // The bill waits for review; the reviewer has it open when it gains an invoice elsewhere.
    area.reset();
    server.context().model.write([&](standin::model::ModelData& data) { data.bills.find(bill.bid)->state = standin::model::kWaiting; });
    signIn(admintest::kAdmin);
    CDlgExpenseMgrWorkArea review(QRect(0, 0, 1600, 900), &document);
    review.resize(1600, 900);
    review.show();
    ASSERT_TRUE(review.OnCreate());
    ASSERT_FALSE(listedIn(review.Navigator(), [&] { return review.QueryList(); }, bill).count.startsWith('<'));
    ASSERT_NO_FATAL_FAILURE(chooseOnReviewPage(review, bill.bid));
    const QString added = QStringLiteral("77700001");
    server.context().model.write([&](standin::model::ModelData& data) {
        for (const standin::model::Invoice* invoice : data.invoices.all()) {
            if (invoice->bid != bill.bid || invoice->invoiceNumber != captured.toStdString()) continue;
            standin::model::Invoice copy = *invoice;
            copy.invId = 0;
            copy.invoiceNumber = added.toStdString();
            // The face fields carry the number too.
            for (size_t at = copy.val.find(invoice->invoiceNumber); at != std::string::npos;
                 at = copy.val.find(invoice->invoiceNumber, at))
                copy.val.replace(at, invoice->invoiceNumber.size(), copy.invoiceNumber);
            data.invoices.add(copy);
            return;
        }
    });
    now = invoicesNow();
    ASSERT_TRUE(now.count(added));
    const auto [reviewText, reviewRows] = exportWith(review.Navigator(), kindsOf(now), QStringLiteral("reviewer-every"));
    EXPECT_TRUE(reviewText.startsWith(QStringLiteral("共导出 %1 条数据！ 保存位置：").arg(now.size())) &&
                reviewText.endsWith(QStringLiteral("/reviewer-every.xlsx")))
        << Text(reviewText);
    EXPECT_EQ(reviewRows, numbers(now));
    review.stopJobs();
}

// Deleting one invoice of a bill on 发票管理 warns that the bill's invoices go with it, and they
// go: a passed and a waiting bill then state no invoices and no money in the query list, the
// form, the 报销明细表 and the printout of 我的报销单 and in the query list and the form of
// 报销单审核.
// A 增值税普通发票 typed by hand with 合计金额 and 价税合计 of 1.005 and a Jiangsu code is checked as
// typed: the service holds 1.01 (typed money is held to cents) with no tax made up, the bill's
// invoice list shows those figures, and its face (as 发票详情 draws it from the listed record)
// states them under the title of the province its code names.
TEST_F(DemoBillFiguresTest, AVatInvoiceTypedByHandKeepsItsTypedFiguresAndItsCodesProvince)
{
    signIn(admintest::kCashier);
    loadDictionaries();
    showInvoiceColumns({{"invoiceType", "发票类型"}, {"totalAmount", "金额"}, {"amountTax", "价税合计"}, {"trueAmount", "实报金额"}});
    openArea();
    const QString code = QStringLiteral("032001900111");
    const InvoiceInfo listed = typeVatInvoiceIntoDraft({{"发票代码", code}, {"发票号码", "12345679"},
                                                        {"校验码", "12345678901234567890"}, {"合计金额", "1.005"},
                                                        {"价税合计", "1.005"}},
                                                       false);
    ASSERT_GT(listed.invId, 0);

    server.context().model.read([&](const standin::model::ModelData& data) {
        const standin::model::Invoice* stored = data.invoices.find(listed.invId);
        EXPECT_EQ(stored->totalAmount, "1.01");
        EXPECT_EQ(stored->amountTax, "1.01") << "the check made up a tax";
        return 0;
    });
    EXPECT_EQ(Text(cellOf(listed.invId, QStringLiteral("金额"))), "1.01");
    EXPECT_EQ(Text(cellOf(listed.invId, QStringLiteral("价税合计"))), "1.01");
    EXPECT_EQ(Text(cellOf(listed.invId, QStringLiteral("实报金额"))), "1.01");

    InvoiceFaceRenderer face;
    face.SetInvoiceInfo(listed);
    RecordingFaceCanvas canvas;
    face.DrawInvoiceFace(canvas, FaceRect{0, 0, 1200, 700}, true);
    QStringList drawn;
    for (const FaceOp& op : canvas.texts()) drawn << op.text;
    for (const FaceOp& op : canvas.opsOf(FaceOp::Kind::TextAt)) drawn << op.text;
    EXPECT_TRUE(drawn.contains(QStringLiteral("江苏增值税普通发票"))) << Text(drawn.join(QLatin1Char('|')));
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const QString& text) { return text.contains(QStringLiteral("1.01")); }))
        << Text(drawn.join(QLatin1Char('|')));
    for (const char* madeUp : {"1.14", "0.13"})
        EXPECT_FALSE(std::any_of(drawn.begin(), drawn.end(), [&](const QString& text) { return text.contains(QLatin1String(madeUp)); }))
            << madeUp << " on the face: " << Text(drawn.join(QLatin1Char('|')));
}

// A 增值税普通发票 typed by hand: its amount boxes take no third decimal, so what is typed is what
// goes out; the check's answer (the service keeps 价税合计 equal to the amount sent, as 价税合计 is
// no field of the check) is what the list shows, and the user is told what it changed of the typed
// figures and which figures it filled in.
TEST_F(DemoBillFiguresTest, TypedFiguresTakeNoThirdDecimalAndWhatTheCheckChangedIsTold)
{
    signIn(admintest::kCashier);
    loadDictionaries();
    showInvoiceColumns({{"invoiceType", "发票类型"}, {"totalAmount", "金额"}, {"amountTax", "价税合计"}});
    openArea();
    const QString number = QStringLiteral("12345681");
    std::map<QString, QString> shown;
    const InvoiceInfo listed = typeVatInvoiceIntoDraft({{"发票代码", "032001900113"}, {"发票号码", number},
                                                        {"校验码", "12345678901234567890"}, {"合计金额", "1.005"},
                                                        {"价税合计", "1.13"}},
                                                       true, &shown);
    EXPECT_EQ(shown[QStringLiteral("合计金额")], QStringLiteral("1.00")) << "a third decimal was taken";
    EXPECT_EQ(shown[QStringLiteral("价税合计")], QStringLiteral("1.13"));
    const auto sent = server.requestsFor("/agent/bill/invoice/verInvoiceReimb");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().text("totalAmount").value_or("<none>"), "1.00");
    ASSERT_GT(listed.invId, 0);
    EXPECT_EQ(listed.invoiceTexts[InvoiceText::invoiceNumber], number);
    EXPECT_EQ(Text(cellOf(listed.invId, QStringLiteral("金额"))), "1.00");
    EXPECT_EQ(Text(cellOf(listed.invId, QStringLiteral("价税合计"))), "1.00");

    // The list shows 1.00 where 1.13 was typed: the user is told, once.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return messages.count() > 0; })) << "nothing told of the changed figures";
    const QString told = messages.texts().join(QLatin1Char('|'));
    EXPECT_TRUE(told.contains(QStringLiteral("价税合计 由“1.13”改为“1.00”"))) << Text(told);
    EXPECT_TRUE(told.contains(number)) << Text(told);
    EXPECT_TRUE(told.contains(QStringLiteral("合计税额 由查验填入“0.00”"))) << Text(told);
    EXPECT_FALSE(told.contains(QStringLiteral("合计金额"))) << "an unchanged figure told as changed: " << Text(told);
    EXPECT_EQ(messages.count(), 1) << Text(told);
}

// 导出发票 with the company's 标准导出模板 (增值税专用/普通/电子普通发票 whose goods name 办公用品 or
// 耗材): a checked 增值税电子普通发票 of lodging is left out as the template says, and the closing
// words say why, beside counting it; every invoice of the bill is exported or counted.
TEST_F(DemoBillFiguresTest, TheStandardTemplateSaysWhyACheckedElectronicInvoiceOfOtherGoodsIsLeftOut)
{
    signIn(admintest::kCashier);
    loadDictionaries();
    theConfig.m_vecExportMod.clear();
    webservice::LoadExportTemplates();
    const auto standard = std::find_if(theConfig.m_vecExportMod.begin(), theConfig.m_vecExportMod.end(),
                                       [](const ExportModInfo& mod) { return mod.name == QStringLiteral("标准导出模板"); });
    ASSERT_NE(standard, theConfig.m_vecExportMod.end());
    ASSERT_EQ(standard->exportRules, QStringLiteral("办公用品#耗材"));
    // A bill of the cashier with a checked electronic invoice of lodging, and its invoices.
    struct Found {
        standin::model::Bill bill;
        QString lodging;
        int invoices = 0;
    };
    const Found found = server.context().model.read([&](const standin::model::ModelData& data) {
        for (const standin::model::Invoice* invoice : data.invoices.all()) {
            const standin::model::Bill* bill = invoice->bid ? data.bills.find(invoice->bid) : nullptr;
            if (!bill || bill->subId != 1005 || invoice->invoiceType != invoicekind::kVatElectronicOrdinary ||
                invoice->examineState != standin::model::kCheckPassed || invoice->commodityNames != "住宿服务")
                continue;
            Found result{*bill, QString::fromStdString(invoice->invoiceNumber), 0};
            for (const standin::model::Invoice* other : data.invoices.all())
                result.invoices += other->bid == bill->bid && other->invoiceType != invoicekind::kAttachment;
            return result;
        }
        return Found{};
    });
    ASSERT_GT(found.bill.bid, 0);
    openArea();
    ASSERT_NE(show(found.bill.orgId, found.bill.bid), nullptr);

    QTemporaryDir scratch;
    const QString workbook = QDir(scratch.path()).filePath(QStringLiteral("standard"));
    const ScopedExportColumn column("invoiceNumber", "发票号码");
    auto questions = std::make_unique<ScriptedExportQuestions>();
    questions->save = ScriptedExportQuestions::Save(ExportSaveAnswer::Excel, workbook, ExportSaveAnswer::PdfUnset, *standard);
    CViewExpenseTree* nav = area->Navigator();
    nav->InvoiceExport().SetQuestions(std::move(questions));
    nav->OnExportInvoices();
    const QString text = nav->InvoiceExport().LastEndText();
    platform::SpreadsheetReader reader;
    ASSERT_TRUE(reader.load(workbook + QStringLiteral(".xlsx")));
    QStringList rows;
    for (int row = 1; row <= reader.sheet().lastRow(); ++row)
        rows << reader.sheet().cell(row, 0).text;
    EXPECT_FALSE(rows.contains(found.lodging)) << Text(rows.join(u','));
    EXPECT_TRUE(text.startsWith(QStringLiteral("共导出 %1 条数据！(%2 张不符合模板")
                                    .arg(rows.size())
                                    .arg(found.invoices - rows.size())))
        << Text(text);
    EXPECT_TRUE(text.contains(QStringLiteral("货物名称不含“办公用品”、“耗材”"))) << Text(text);
}

TEST_F(DemoBillFiguresTest, DeletingABillsInvoiceOnTheManagementPageTakesTheBillsInvoicesAndFigures)
{
    signIn(admintest::kCashier);
    loadDictionaries();
    const std::vector<standin::model::Bill> bills{enteredBill(standin::model::kPassed, standin::model::kGeneralBill),
                                                  enteredBill(standin::model::kWaiting, standin::model::kTravelBill)};
    for (const standin::model::Bill& bill : bills) {
        ASSERT_GT(bill.bid, 0);
        EXPECT_EQ(Text(deleteOnManagementPage(bill)), "存在报销发票,删除将关联报销单中所有发票一并删除,请谨慎操作！")
            << bill.billName;
        EXPECT_EQ(recordsOf(bill.bid), 0) << bill.billName << ": the bill kept invoices";
    }

    QTemporaryDir scratch;
    testsupport::ScopedPdfPrinter printer{QDir(scratch.path()).filePath(QStringLiteral("bill.pdf"))};
    printer.Use(QSize(595, 842), QPageLayout::Portrait);
    const ListedBill empty{QStringLiteral("0"), QStringLiteral("0.00")};
    openArea();
    for (const standin::model::Bill& bill : bills) {
        SCOPED_TRACE(bill.billName);
        EXPECT_EQ(listedIn(area->Navigator(), [&] { return area->QueryList(); }, bill), empty) << "the query list";
        // The bill, chosen under its month.
        area->Navigator()->m_nSelectBillId = bill.bid;
        area->Navigator()->LoadSelection(true);
        settle();
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] { return area->Layout() == CDlgExpenseWorkArea::kBillLayout && area->FormView()->Bill().bid == bill.bid; }));
        CViewExpenseShowTable* form = area->FormView();
        EXPECT_EQ(FormFigures(*form->MainPage()), empty) << "the form";
        EXPECT_EQ(Text(DetailTotals(*form->DetailPage()).value(1)), "0.00") << "the 报销明细表";
        EXPECT_EQ(PrintedFigures(printedBill(*form, false, bill.bid)), empty) << "the printed bill";
    }

    area.reset();
    signIn(admintest::kAdmin);
    CDlgExpenseMgrWorkArea review(QRect(0, 0, 1600, 900), &document);
    review.resize(1600, 900);
    review.show();
    ASSERT_TRUE(review.OnCreate());
    for (const standin::model::Bill& bill : bills) {
        SCOPED_TRACE(bill.billName);
        CViewExpenseManageTree* nav = review.Navigator();
        EXPECT_EQ(listedIn(nav, [&] { return review.QueryList(); }, bill), empty) << "the review page's query list";
        ASSERT_NO_FATAL_FAILURE(chooseOnReviewPage(review, bill.bid));
        EXPECT_EQ(FormFigures(*review.MainTable()->Page()), empty) << "the reviewer's form";
    }
    review.stopJobs();
}

}  // namespace

