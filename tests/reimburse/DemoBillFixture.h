#pragma once
// The demo stand-in with its cashier's bills on "我的报销单", and how a bill reads where it is shown:
// the lines of a printed table, the row of a month's query list, the totals of a drawn 报销明细表.

#include "PrintChoiceAnswer.h"
#include "admin/SignedInFixture.h"

#include "invoiceface/RecordingFaceCanvas.h"
#include "reimburse/CDlgExpenseWorkArea.h"
#include "reimburse/CDlgReimbursePrint.h"
#include "reimburse/CPageBillinputReimDetail.h"
#include "reimburse/CPageBillinputReimMain.h"
#include "reimburse/CViewExpenseList.h"
#include "reimburse/CViewExpenseReimbDetail.h"
#include "reimburse/CViewExpenseShowTable.h"
#include "reimburse/CViewExpenseTree.h"
#include "standin/model/BillFigures.h"
#include "standin/model/DemoAccounts.h"
#include "standin/model/Bills.h"
#include "standin/model/ServiceModel.h"
#include "standin/model/TravelBillTotal.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "uikit/CGdipButton.h"
#include "uikit/CListCtrlCl.h"
#include "support/PdfPrintout.h"
#include "support/Waits.h"

#include <algorithm>
#include <poppler-qt6.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFontMetrics>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>

namespace reimbtest {

// The lines of text of a PDF page as a reader sees them, each split into its words: the cells of
// one table row make one line.
inline std::vector<QStringList> PageLines(const std::string& pdf, int page)
{
    std::vector<QStringList> lines;
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(QByteArray::fromStdString(pdf));
    const std::unique_ptr<Poppler::Page> shown = document ? document->page(page) : nullptr;
    if (!shown) return lines;
    for (const QString& line : shown->text(QRectF(), Poppler::Page::PhysicalLayout).split(QLatin1Char('\n')))
        lines.push_back(line.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    return lines;
}

// The words after the label on the first line that holds it, up to the next label of the row.
inline QString ValueAfter(const std::vector<QStringList>& lines, const QString& label, const QStringList& labels)
{
    for (const QStringList& words : lines) {
        const qsizetype at = words.indexOf(label);
        if (at < 0) continue;
        return at + 1 < words.size() && !labels.contains(words[at + 1]) ? words[at + 1] : QString();
    }
    return QStringLiteral("<no %1>").arg(label);
}

// The words of the first line on a page from `from` on that starts with these words.
inline QStringList LineStarting(const std::string& pdf, int from, const QStringList& start)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(QByteArray::fromStdString(pdf));
    for (int page = from; document && page < document->numPages(); ++page) {
        for (const QStringList& words : PageLines(pdf, page)) {
            if (words.mid(0, start.size()) == start) return words;
        }
    }
    return {};
}

// A bill's count and total as a place shows them; for a row of a month's query list its 发票张数
// and 报销单总金额 cells, where a cell too narrow for its text reads "<cut …>" and a missing row or
// column "<no …>".
struct ListedBill {
    QString count, total;

    // A row that could not be read, for the reason given.
    static ListedBill Missing(const QString& why) { return {why, why}; }
};

inline ListedBill RowOf(const CViewExpenseReimbDetail& list, int bid)
{
    const CListCtrlCl* rows = list.List();
    const QFontMetrics metrics(rows->Appearance().cellFont);
    for (int row = 0; row < rows->GetItemCount(); ++row) {
        if (int(rows->GetItemData(row)) != bid) continue;
        const auto cell = [&](const QString& title) {
            for (int column = 0; column < rows->GetColumnCount(); ++column) {
                if (rows->GetColumnTitle(column) != title) continue;
                const QString text = rows->GetItemText(row, column);
                // The cell's text starts a pixel in and is clipped at the cell's edge.
                return metrics.horizontalAdvance(text) + 1 <= rows->GetSubItemRect(row, column).width()
                           ? text
                           : QStringLiteral("<cut %1>").arg(text);
            }
            return QStringLiteral("<no column %1>").arg(title);
        };
        return {cell(QStringLiteral("发票张数")), cell(QStringLiteral("报销单总金额"))};
    }
    return ListedBill::Missing(QStringLiteral("<no row %1>").arg(bid));
}

inline bool operator==(const ListedBill& a, const ListedBill& b)
{
    return a.count == b.count && a.total == b.total;
}

inline void PrintTo(const ListedBill& bill, std::ostream* out)
{
    *out << (bill.count + " | " + bill.total).toStdString();
}

// The count and total a reimbursement form states: a travel form's 合计, a general form's sum of
// its fee rows.
inline ListedBill FormFigures(const CPageBillinputReimMain& form)
{
    const ReimbBillInfo bill = form.GetBill();
    double total = 0;
    QString capitals;
    form.GetTotalAmount(total, capitals);
    return {QString::number(bill.invoices.size()),
            bill.reimbursementTypeCode == 1 ? bill.totalAcount : QString::asprintf("%.2f", total)};
}

// The three sums of the 报销明细表 as drawn: 发票金额, 报销金额 and 可抵扣税额 of its 总计 row.
inline QStringList DetailTotals(const CPageBillinputReimDetail& page)
{
    RecordingFaceCanvas canvas;
    page.DrawDetailTable(canvas, QRect(0, 0, 700, 20000));
    const FaceOp* label = canvas.findText(QStringLiteral("总          计"));
    if (!label) return {QStringLiteral("<no 总计 row>")};
    std::map<int, QString> byLeft;
    for (const FaceOp& op : canvas.texts()) {
        if (op.rect.top == label->rect.top && op.rect.left >= label->rect.right) byLeft[op.rect.left] = op.text;
    }
    QStringList totals;
    for (const auto& [left, text] : byLeft) totals << text;
    return totals;
}

// "我的报销单" over the demo stand-in, with the cashier's drafts of the current month at hand.
// Invoice lists opened from now on show these columns (service key, caption) in this order.
inline void ListInvoiceColumns(const std::vector<std::pair<const char*, const char*>>& columns)
{
    theConfig.m_vecTitleField.clear();
    int position = 0;
    for (const auto& [key, caption] : columns) {
        TitleFieldInfo field;
        field.FieldNameEN = QString::fromUtf8(key);
        field.FieldNameCN = QString::fromUtf8(caption);
        field.strVisible = QStringLiteral("00100");
        field.bShow = 4;
        field.bVisible = 31;
        field.OrderIndex = QStringLiteral("000000%1000000").arg(++position, 3, 10, QLatin1Char('0'));
        theConfig.m_vecTitleField.push_back(field);
    }
}

// The invoice list's columns as a user's dictionary gives them, for as long as it lives.
class UsualInvoiceColumns
{
public:
    UsualInvoiceColumns() : m_saved(theConfig.m_vecTitleField)
    {
        ListInvoiceColumns({{"invoiceType", "发票类型"}, {"invoiceCode", "发票代码"}, {"invoiceNumber", "发票号码"},
                            {"billingDate", "开票日期"}, {"sellerName", "销方名称"}, {"totalAmount", "金额"}});
    }
    ~UsualInvoiceColumns() { theConfig.m_vecTitleField = m_saved; }
    UsualInvoiceColumns(const UsualInvoiceColumns&) = delete;
    UsualInvoiceColumns& operator=(const UsualInvoiceColumns&) = delete;

private:
    std::vector<TitleFieldInfo> m_saved;
};

class DemoBillFixture : public admintest::SignedInFixture
{
protected:
    void TearDown() override
    {
        area.reset();
        if (savedColumns) theConfig.m_vecTitleField = *savedColumns;
        theConfig.m_InvoiceSetups = InvoiceSetups();
        admintest::SignedInFixture::TearDown();
    }

    // The bill of that type the cashier entered, still being written in the current month.
    standin::model::Bill draft(standin::model::BillType type = standin::model::kGeneralBill)
    {
        const QDate today = QDate::currentDate();
        return server.context().model.read([&](const standin::model::ModelData& data) {
            for (const standin::model::Bill* bill : data.bills.all()) {
                if (bill->subId == 1005 && bill->type == type &&
                    bill->state == standin::model::kNotSubmitted && bill->year == today.year() &&
                    bill->month == today.month())
                    return *bill;
            }
            return standin::model::Bill();
        });
    }
    int stateOf(int bid)
    {
        return server.context().model.read([&](const standin::model::ModelData& data) {
            const standin::model::Bill* bill = data.bills.find(bid);
            return bill ? bill->state : 0;
        });
    }
    // Another program: a second web client signed in as the demo user of that mobile number, with
    // a configuration of its own (the token of this program's user stays his), doing act.
    static int elsewhereAs(const char* mobile, const std::function<int(CWebServiceClient&, const UserInfo&)>& act)
    {
        std::string password;
        for (const auto& account : standin::model::DemoAccounts()) {
            if (account.mobile == mobile)
                password = account.password;
        }
        const QString ownToken = theConfig.m_strAccessToken;
        const auto keepToken = qScopeGuard([&] { theConfig.m_strAccessToken = ownToken; });
        CWebServiceClient other;
        UserInfo user;
        QString message;
        const int signedIn = other.Login(QString::fromUtf8(mobile), QString::fromStdString(password),
                                         QStringLiteral("5"), &user, &message);
        return signedIn != 0 ? signedIn : act(other, user);
    }
    // The reviewer's own program: the super administrator rejects the whole bill with the reason
    // given; reviewerName gets his name.
    static int rejectElsewhere(int bid, const QString& reason, QString* reviewerName = nullptr)
    {
        return elsewhereAs(admintest::kAdmin, [&](CWebServiceClient& reviewer, const UserInfo& user) {
            if (reviewerName)
                *reviewerName = user.name;
            QString message;
            const QString errorInfo = QStringLiteral(R"({"fee":{},"bill":"%1"})").arg(reason);
            return reviewer.DoReject(bid, QStringLiteral("{}"), errorInfo, user.uid, user.name, 1, message);
        });
    }
    // The author's own program: the cashier takes the bill back (编辑 on a bill waiting for review).
    static int withdrawElsewhere(int bid)
    {
        return elsewhereAs(admintest::kCashier, [bid](CWebServiceClient& author, const UserInfo&) {
            QString message;
            return author.RollbackReimb(bid, message);
        });
    }
    // 打印 of the form's bill, answering the choice of tables with the bill table and, if asked,
    // 报销明细表.
    static void printBill(CViewExpenseShowTable& form, bool withDetailTable)
    {
        int listed = 0;
        reimbtest::AnswerPrintChoice(&listed, [withDetailTable](CDlgReimbursePrint& choice) {
            choice.BillTableBox()->setChecked(true);
            choice.DetailTableBox()->setChecked(withDetailTable);
            choice.OkButton()->click();
        });
        form.PrintBill();
    }
    // Lets what a command posted to the navigator start, then its month loads end.
    void settle()
    {
        QCoreApplication::sendPostedEvents();
        // A month's worker ends before its bills reach the tree: the month's flag falls only then.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const CViewExpenseTree* nav = area->Navigator();
            return nav->RunningMonthLoads() == 0 &&
                   std::none_of(nav->m_mapLoadingMonth.begin(), nav->m_mapLoadingMonth.end(),
                                [](const auto& month) { return month.second != 0; });
        }));
    }
    // Until the form shows the bill with that caption on its submit button.
    bool formShows(int bid, const QString& caption)
    {
        return testsupport::WaitUntil([&] {
            return area->Layout() == CDlgExpenseWorkArea::kBillLayout && area->FormView()->Bill().bid == bid &&
                   area->FormView()->SubmitButton()->text() == caption && !area->FormView()->MainPage()->FiguresPending();
        });
    }
    // Shows the bill: its company, whose settings the program takes in as the company is chosen,
    // the current month, then the bill itself.
    CViewExpenseShowTable* show(int orgId, int bid)
    {
        theWebClient.SelInvoiceSetups(orgId);
        CViewExpenseTree* nav = area->Navigator();
        for (int i = 0; i < nav->m_treeCompany->topLevelItemCount(); ++i) {
            QTreeWidgetItem* company = nav->m_treeCompany->topLevelItem(i);
            if (company->data(0, CViewExpenseTree::kItemDataRole).toInt() == orgId)
                nav->OnNMClickCompanyTree(company);
        }
        nav->m_nSelectBillId = bid;
        nav->LoadSelection(true);
        settle();
        const bool shown = testsupport::WaitUntil(
            [&] { return area->Layout() == CDlgExpenseWorkArea::kBillLayout && area->FormView()->Bill().bid == bid &&
                         !area->FormView()->MainPage()->FiguresPending(); });
        return shown ? area->FormView() : nullptr;
    }

    // The bill's row in the query list the navigator shows once the bill's company and month
    // are chosen.
    ListedBill listedIn(CViewExpenseTree* nav, const std::function<CViewExpenseReimbDetail*()>& list,
                        const standin::model::Bill& bill)
    {
        // A month's worker ends before its bills reach the tree and the query list.
        const auto loaded = [&] {
            QCoreApplication::sendPostedEvents();
            return testsupport::WaitUntil([&] {
                return nav->RunningMonthLoads() == 0 &&
                       std::none_of(nav->m_mapLoadingMonth.begin(), nav->m_mapLoadingMonth.end(),
                                    [](const auto& month) { return month.second != 0; });
            });
        };
        for (int i = 0; i < nav->m_treeCompany->topLevelItemCount(); ++i) {
            QTreeWidgetItem* company = nav->m_treeCompany->topLevelItem(i);
            if (company->data(0, CViewExpenseTree::kItemDataRole).toInt() == bill.orgId)
                nav->OnNMClickCompanyTree(company);
        }
        EXPECT_TRUE(loaded());
        const QString monthText = QStringLiteral("%1-%2").arg(bill.year).arg(bill.month);
        QTreeWidgetItem* month = nullptr;
        for (int i = 0; i < nav->m_treeBill->topLevelItemCount(); ++i) {
            if (nav->m_treeBill->topLevelItem(i)->text(0) == monthText) month = nav->m_treeBill->topLevelItem(i);
        }
        if (!month) return ListedBill::Missing(QStringLiteral("<no month %1>").arg(monthText));
        nav->m_nSelectBillId = -1;
        nav->m_treeBill->setCurrentItem(month);
        nav->LoadSelection(true);
        EXPECT_TRUE(loaded());
        return list() ? RowOf(*list(), bill.bid) : ListedBill::Missing(QStringLiteral("<no query list>"));
    }

    void openArea(QWidget* parent = nullptr)
    {
        area = std::make_unique<CDlgExpenseWorkArea>(QRect(0, 0, 1600, 900), &document, parent);
        area->resize(1600, 900);
        area->show();
        ASSERT_TRUE(area->OnCreate());
        settle();
    }

    // Invoice lists opened from now on show these columns (service key, caption) in this order,
    // the editable ones of 报销信息 among them, until the test ends.
    void showInvoiceColumns(const std::vector<std::pair<const char*, const char*>>& columns)
    {
        if (!savedColumns) savedColumns = theConfig.m_vecTitleField;
        ListInvoiceColumns(columns);
    }

    std::optional<std::vector<TitleFieldInfo>> savedColumns;
    FakeShellServices services;
    CParvaneSysAgentDoc document{services};
    std::unique_ptr<CDlgExpenseWorkArea> area;
};

}  // namespace reimbtest
