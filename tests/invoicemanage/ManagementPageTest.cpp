// The management page on the offscreen platform against a stand-in with written answers: trees,
// the request, paging, the selection, the row cells, the keys and the column choice.
#include "ManagementPageFixture.h"

#include "invoicemanage/CCDlgBillManageModify.h"
#include "invoicemanage/InvoiceTypeFilter.h"
#include "foundation/AnswerFailureText.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/FakeShellServices.h"
#include "support/PointerShown.h"
#include "support/ServiceOutage.h"
#include "support/ClosedPort.h"
#include "webservice/TransferLimits.h"
#include "support/CaptionContrast.h"
#include "support/ShownPixels.h"
#include "support/Waits.h"
#include "uikit/CCheckCombox.h"
#include "uikit/CDateTimeCtrlEX.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/ModalDriver.h"
#include "uikit/ReportListDelegate.h"
#include "uikit/ReportListModel.h"
#include "uikit/SlowReadSign.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QScrollBar>

#include <functional>
#include <memory>

using namespace managetest;

namespace {

void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), repeat);
    QApplication::sendEvent(target, &press);
}

// Clicks the row's cell of the first column: on its box or beside it.
void ClickFirstColumn(CListCtrlCl* list, int row, bool onBox)
{
    const QRect cell = list->GetSubItemRect(row, 0);
    const QRect box = ReportListDelegate::CheckBoxRect(cell);
    const QPoint point = onBox ? box.center() : QPoint(cell.left() + 1, cell.top() + 1);
    ASSERT_EQ(box.contains(point), onBox);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

// Once a popup menu is up, hands it to the action and closes it; a menu that never comes up fails
// the test after the limit. The request a right click runs may come first, so this waits.
void WhenMenuShown(std::function<void(QMenu*)> action, int limitMs = 10000)
{
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, waited, action, limitMs] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(menu);
            menu->close();
            return;
        }
        if ((*waited += 10) > limitMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no menu came up";
        }
    });
    timer->start();
}

QTreeWidgetItem* TimeNode(QTreeWidget* tree, int child)
{
    QTreeWidgetItem* root = tree->topLevelItem(0);
    return child < 0 ? root : root->child(child);
}

// The places, in list coordinates, where the screen shows the header's columns elsewhere than the
// rows' columns. Above its titles every column of the header is a gradient whose first pixel
// column is white, and white goes on right of the last column; in the first row every cell ends in
// a grey grid line and the list is white right of the last cell. So a header pixel column is
// white exactly where the row shows a grid line just left of it or nothing at all.
QList<int> HeaderColumnsOffTheRows(const CListCtrlCl& list)
{
    const QImage shown = testsupport::ShownPixels(list).convertToFormat(QImage::Format_RGB32);
    const QRect cells = list.viewport()->geometry();
    const int headerY = list.horizontalHeader()->geometry().top() + 1;
    const int rowY = cells.top() + 1;
    QList<int> misplaced;
    for (int x = cells.left() + 1; x <= cells.right(); ++x) {
        const bool headerWhite = QColor(shown.pixel(x, headerY)) == QColor(Qt::white);
        const bool gridLeft = QColor(shown.pixel(x - 1, rowY)) == ReportListDelegate::GridColour();
        const bool noCell = QColor(shown.pixel(x, rowY)) == QColor(Qt::white);
        if (headerWhite != (gridLeft || noCell)) misplaced << x;
    }
    return misplaced;
}

}  // namespace

TEST_F(ManagementPageTest, CompaniesComeInReverseOrderAndPeriodsQueryByPosition)
{
    open(3);
    EXPECT_EQ(treeTexts(page->companyTree()), (QStringList{"C公司", "B公司", "A公司"}));
    EXPECT_EQ(page->companyTree()->currentItem()->text(0), "C公司");
    EXPECT_EQ(page->orgId(), 13);
    EXPECT_EQ(sent("/agent/invoice/getTimeNode", "orgId"), (std::vector<std::string>{"13"}));
    EXPECT_EQ(treeTexts(page->timeTree()), (QStringList{"全部数据", "  2024年5月", "  2024年12月"}));
    // The root's selection ran the first query: every period, the first page.
    ASSERT_EQ(queries(), 1u);
    for (const char* field : {"year", "month", "day", "page"}) EXPECT_EQ(lastSent(field), "") << field;
    EXPECT_EQ(lastSent("orgId"), "13");
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 3);

    struct Case {
        int node;
        const char* year;
        const char* month;
    };
    for (const Case& c : {Case{0, "2024", "5"}, Case{1, "2024", "12"}, Case{-1, "", ""}}) {
        page->timeTree()->setCurrentItem(TimeNode(page->timeTree(), c.node));
        EXPECT_EQ(lastSent("year"), c.year);
        EXPECT_EQ(lastSent("month"), c.month);
        EXPECT_EQ(lastSent("day"), "");
    }

    // Up on the first company and Down on the last change nothing; Down moves to B.
    const size_t before = queries();
    Key(page->companyTree(), Qt::Key_Up);
    EXPECT_EQ(queries(), before);
    Key(page->companyTree(), Qt::Key_Down);
    EXPECT_EQ(page->companyTree()->currentItem()->text(0), "B公司");
    EXPECT_EQ(page->orgId(), 12);
    EXPECT_EQ(sent("/agent/invoice/getTimeNode", "orgId").back(), "12");
    EXPECT_EQ(lastSent("orgId"), "12");
    EXPECT_EQ(queries(), before + 1);
    Key(page->companyTree(), Qt::Key_Down);
    Key(page->companyTree(), Qt::Key_Down);
    EXPECT_EQ(page->companyTree()->currentItem()->text(0), "A公司");
    EXPECT_EQ(queries(), before + 2);

    // A click on a company, the selected one too, loads its periods and asks again.
    for (int row : {0, 0}) {
        QTreeWidgetItem* item = page->companyTree()->topLevelItem(row);
        QTest::mouseClick(page->companyTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          page->companyTree()->visualItemRect(item).center());
        EXPECT_EQ(page->orgId(), 13);
        EXPECT_EQ(sent("/agent/invoice/getTimeNode", "orgId").back(), "13");
    }
    EXPECT_EQ(queries(), before + 4);
}

TEST_F(ManagementPageTest, SearchNarrowsTheCompaniesOnEnter)
{
    open(3);
    auto* search = static_cast<QLineEdit*>(page->control(CViewBillManage::EditCompanySearch));
    search->setText(QStringLiteral("B"));
    EXPECT_EQ(page->companyTree()->topLevelItemCount(), 3);  // not before Enter
    Key(search, Qt::Key_Return);
    EXPECT_EQ(treeTexts(page->companyTree()), (QStringList{"B公司"}));
    EXPECT_EQ(lastSent("orgId"), "12");

    // No match: the company tree empties, the periods and the list stay.
    const size_t before = queries();
    search->setText(QStringLiteral("Z"));
    Key(search, Qt::Key_Return);
    EXPECT_EQ(page->companyTree()->topLevelItemCount(), 0);
    EXPECT_EQ(page->timeTree()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 3);
    EXPECT_EQ(queries(), before);
    // Shown again: only the root is left and the list is empty.
    page->pageShownAgain();
    EXPECT_EQ(treeTexts(page->timeTree()), (QStringList{"全部数据"}));
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 0);
}

TEST_F(ManagementPageTest, TheRequestCarriesTheFiltersInOrder)
{
    open(3);
    page->findChild<QAbstractButton*>(QStringLiteral("button1226"))->click();
    ASSERT_EQ(queries(), 2u);
    const auto request = server.requestsFor("/agent/invoice/getInvoices").back();
    std::vector<std::string> names;
    for (const auto& field : request.fields) names.push_back(field.name);
    const std::vector<std::string> expected = {
        "orgId",       "year",          "month",     "day",           "name",          "userName",
        "billingDate", "invoiceType",   "collectionType", "invoiceCode", "invoiceNumber", "amountTax",
        "endamountTax", "salesName",    "purchaserName", "commodityName", "page",        "length",
        "veragainState", "inputTime",   "orderBy",   "sortType",      "mome",          "format"};
    EXPECT_EQ(names, expected);
    for (const char* field : {"page", "invoiceType", "collectionType", "veragainState", "billingDate", "inputTime",
                              "orderBy", "sortType"})
        EXPECT_EQ(lastSent(field), "") << field;
    EXPECT_EQ(lastSent("length"), std::to_string(rowsPerPage()));

    // Every filter as typed or chosen.
    const std::pair<CViewBillManage::Control, const char*> edits[] = {
        {CViewBillManage::EditInvoiceCode, "044001"}, {CViewBillManage::EditInvoiceNumber, "12345678"},
        {CViewBillManage::EditInputer, "李娜"},       {CViewBillManage::EditUserName, "张三"},
        {CViewBillManage::EditSalesName, "甲"},       {CViewBillManage::EditPurchaserName, "乙"},
        {CViewBillManage::EditCommodityName, "笔"},   {CViewBillManage::EditAmountFrom, "10"},
        {CViewBillManage::EditAmountTo, "abc"}};
    for (const auto& [id, text] : edits) static_cast<QLineEdit*>(page->control(id))->setText(QString::fromUtf8(text));
    auto* types = static_cast<CCheckCombox*>(page->control(CViewBillManage::ComboInvoiceType));
    types->CheckAll(false);
    types->SetCheck(1, true);  // 电子普票, code 10
    types->SetCheck(2, true);  // 专用发票, code 4
    static_cast<QComboBox*>(page->control(CViewBillManage::ComboCollectionType))->setCurrentIndex(2);
    static_cast<QComboBox*>(page->control(CViewBillManage::ComboRecheck))->setCurrentIndex(1);
    static_cast<CDateTimeCtrlEX*>(page->control(CViewBillManage::DateBillingFrom))->setDate(QDate(2024, 5, 1));
    static_cast<CDateTimeCtrlEX*>(page->control(CViewBillManage::DateBillingTo))->setDate(QDate(2024, 5, 31));
    page->OnBnClickedQuery();
    const std::pair<const char*, const char*> values[] = {
        {"invoiceCode", "044001"}, {"invoiceNumber", "12345678"}, {"name", "李娜"},
        {"userName", "张三"},      {"salesName", "甲"},            {"purchaserName", "乙"},
        {"commodityName", "笔"},   {"amountTax", "10"},            {"endamountTax", "abc"},
        {"invoiceType", "10,4"},   {"collectionType", "4"},        {"veragainState", "2"},
        {"billingDate", "2024-05-01#2024-05-31"}, {"page", ""}};
    for (const auto& [field, value] : values) EXPECT_EQ(lastSent(field), value) << field;

    // One date without the other still sends both texts.
    static_cast<CDateTimeCtrlEX*>(page->control(CViewBillManage::DateBillingTo))->SetFormat(QStringLiteral(" "));
    types->CheckAll(true);
    page->OnBnClickedQuery();
    EXPECT_EQ(lastSent("billingDate"), "2024-05-01#");
    EXPECT_EQ(lastSent("invoiceType"), "");

    // 重置 empties every filter control and asks again.
    page->OnBnClickedReset();
    for (const auto& [id, text] : edits) EXPECT_TRUE(static_cast<QLineEdit*>(page->control(id))->text().isEmpty());
    for (const char* field : {"invoiceCode", "name", "userName", "billingDate", "veragainState", "collectionType",
                              "endamountTax", "page"})
        EXPECT_EQ(lastSent(field), "") << field;
}

TEST_F(ManagementPageTest, TypeNamesWithoutCodeAddNothing)
{
    theConfig.m_vecInvType = {InvoiceType(10, "电子普票"), InvoiceType(4, "专用发票")};
    const std::pair<const char*, const char*> cases[] = {
        {"电子普票, 专用发票", "10,4"}, {"全部", ""}, {"电子普票, 未知", "10"},
        {"未知, 专用发票", "4"},        {"", ""},     {" 专用发票 ,电子普票", "4,10"}};
    for (const auto& [caption, codes] : cases) EXPECT_EQ(InvoiceTypeCodes(QString::fromUtf8(caption)), codes) << caption;
    EXPECT_EQ(CollectionTypeCode(QStringLiteral("全部")), "");
    EXPECT_EQ(CollectionTypeCode(QStringLiteral("图片录入")), "5");
    EXPECT_EQ(VeragainStateCode(QStringLiteral("疑票")), "2");
    EXPECT_EQ(VeragainStateCode(QStringLiteral("全部")), "");
}

// A query against a stopped and a hung service keeps the rows and the page the list shows, and the
// status line says the list could not be read and why; a query slower than a moment shows the busy
// pointer. "Nothing found" is a read, which empties the list.
TEST_F(ManagementPageTest, AFailedQueryKeepsTheRowsShownAndSaysWhy)
{
    using namespace std::chrono_literals;
    FakeShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    open(5);
    page->setParent(&frame);
    page->OnBnClickedQuery();
    ASSERT_EQ(Peek(*page).list()->GetItemCount(), 5);

    const int port = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(port, 0);
    qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    page->OnBnClickedQuery();
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 5);
    EXPECT_TRUE(frame.statusText().contains(QStringLiteral("连接失败:请检查您的网络连接！"))) << frame.statusText().toStdString();
    // The companies and their periods read again keep their trees as well, and say so.
    const QStringList companies = treeTexts(page->companyTree());
    const QStringList periods = treeTexts(page->timeTree());
    ASSERT_FALSE(companies.isEmpty());
    page->RefreshCompanyTree();
    EXPECT_EQ(treeTexts(page->companyTree()), companies);
    EXPECT_EQ(treeTexts(page->timeTree()), periods);
    EXPECT_TRUE(frame.statusText().startsWith(QStringLiteral("客户公司列表未能读取：连接失败"))) << frame.statusText().toStdString();
    EXPECT_TRUE(frame.statusText().endsWith(QStringLiteral("仍显示此前读取的内容。"))) << frame.statusText().toStdString();
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));

    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    const webservice::TransferLimits shortPosts = testsupport::WithShortPosts(limits);
    webservice::SetTransferLimits(shortPosts);
    server.setAnswer("/agent/invoice/getInvoices", standin::ScriptedAnswer::PassThrough().after(10s));
    bool busySeen = false;
    bool statusSignSeen = false;  // the status line says a read is on its way, wherever the pointer is
    const QMetaObject::Connection watch = QObject::connect(&page->readSign(), &SlowReadSign::changed, page.get(), [&](bool shown) {
        busySeen |= shown && testsupport::PointerShownOver(*page) == Qt::BusyCursor;
        statusSignSeen |= shown && !frame.ReadingSign()->isHidden();
    });
    page->OnBnClickedQuery();
    webservice::SetTransferLimits(limits);
    server.clearAnswers("/agent/invoice/getInvoices");
    QObject::disconnect(watch);
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(statusSignSeen);
    EXPECT_TRUE(frame.ReadingSign()->isHidden());
    EXPECT_NE(testsupport::PointerShownOver(*page), Qt::BusyCursor);
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 5);
    EXPECT_TRUE(frame.statusText().contains(AnswerFailureText(kNoTimelyAnswerCode, QString()))) << frame.statusText().toStdString();

    // The service back: the page is read, and the word goes.
    page->OnBnClickedQuery();
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 5);
    EXPECT_FALSE(frame.statusText().contains(QStringLiteral("未能读取"))) << frame.statusText().toStdString();
    setInvoices(0, -90003);
    page->OnBnClickedQuery();
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 0);
    page.reset();
}

// A company chosen while its periods cannot be read, the service stopped or hung: the company
// shown stays chosen with its periods and rows, and the status line names the company that could
// not be read, why, and what is still shown. Chosen again once the service answers, the company
// comes with its periods and rows, and the word goes.
TEST_F(ManagementPageTest, ACompanyWhosePeriodsCannotBeReadLeavesTheCompanyShownChosen)
{
    using namespace std::chrono_literals;
    FakeShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    open(5);
    page->setParent(&frame);
    const std::string periodsJson = R"(["2024年5月","2024年12月"])";
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    const auto clickCompany = [this](const QString& name) {
        QTreeWidget* tree = page->companyTree();
        const QList<QTreeWidgetItem*> found = tree->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(found.front()).center());
    };
    for (const testsupport::ServiceOutage& c : testsupport::StoppedAndHungService()) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(page->companyTree()->currentItem()->text(0), QStringLiteral("C公司"));
        const QStringList periods = treeTexts(page->timeTree());
        ASSERT_EQ(periods.size(), 3);
        ASSERT_EQ(Peek(*page).list()->GetItemCount(), 5);
        bool busySeen = false;
        const QMetaObject::Connection watch = QObject::connect(&page->readSign(), &SlowReadSign::changed, page.get(),
                                                               [&](bool shown) { busySeen |= shown; });
        if (c.hung) {
            const webservice::TransferLimits shortPosts = testsupport::WithShortPosts(limits);
            webservice::SetTransferLimits(shortPosts);
            server.setAnswer("/agent/invoice/getTimeNode",
                             standin::ScriptedAnswer::Json("{\"code\":0,\"msg\":\"成功\",\"data\":" + periodsJson + "}").after(10s));
        } else {
            const int port = testsupport::FreePortNobodyListensOn();
            ASSERT_GT(port, 0);
            qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
        }
        clickCompany(QStringLiteral("B公司"));
        QObject::disconnect(watch);
        webservice::SetTransferLimits(limits);
        qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
        setTimeNodes(periodsJson);
        if (c.hung) {
            EXPECT_TRUE(busySeen);
        }

        EXPECT_EQ(page->companyTree()->currentItem()->text(0), QStringLiteral("C公司"));
        EXPECT_EQ(page->orgId(), 13);
        EXPECT_EQ(treeTexts(page->timeTree()), periods);
        EXPECT_EQ(Peek(*page).list()->GetItemCount(), 5);
        const QString said = frame.statusText();
        EXPECT_TRUE(said.startsWith(QStringLiteral("“B公司”的时间列表未能读取：") + c.words)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("仍显示“C公司”的发票。"))) << said.toStdString();

        // The service answers: the company comes whole, and the word goes.
        setInvoices(2);
        clickCompany(QStringLiteral("B公司"));
        EXPECT_EQ(page->companyTree()->currentItem()->text(0), QStringLiteral("B公司"));
        EXPECT_EQ(page->orgId(), 12);
        EXPECT_EQ(treeTexts(page->timeTree()), periods);
        EXPECT_EQ(lastSent("orgId"), "12");
        EXPECT_EQ(Peek(*page).list()->GetItemCount(), 2);
        EXPECT_FALSE(frame.statusText().contains(QStringLiteral("未能读取"))) << frame.statusText().toStdString();
        setInvoices(5);
        clickCompany(QStringLiteral("C公司"));
    }

    // A period whose invoices cannot be read: the tree chooses again the period the list shows.
    ASSERT_EQ(page->timeTree()->currentItem()->text(0), QStringLiteral("全部数据"));
    const int port = testsupport::FreePortNobodyListensOn();
    ASSERT_GT(port, 0);
    qputenv("TALVORIUM_SERVICE_URL", QStringLiteral("http://127.0.0.1:%1/").arg(port).toUtf8());
    page->timeTree()->setCurrentItem(TimeNode(page->timeTree(), 1));
    qputenv("TALVORIUM_SERVICE_URL", QByteArray::fromStdString(server.baseUrl()));
    EXPECT_EQ(page->timeTree()->currentItem()->text(0), QStringLiteral("全部数据"));
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 5);
    EXPECT_TRUE(frame.statusText().startsWith(QStringLiteral("发票列表未能读取"))) << frame.statusText().toStdString();
    page->timeTree()->setCurrentItem(TimeNode(page->timeTree(), 1));
    EXPECT_EQ(page->timeTree()->currentItem()->text(0).trimmed(), QStringLiteral("2024年12月"));
    EXPECT_EQ(lastSent("month"), "12");
    EXPECT_FALSE(frame.statusText().contains(QStringLiteral("未能读取"))) << frame.statusText().toStdString();
    page.reset();
}

// After an import added companies, the page shown again chooses the new first company; where its
// periods or its invoices cannot be read (the service hung, or refusing), the company whose
// invoices the list still shows stays chosen in the tree, with its periods and the period it
// shows, and the status line says which company could not be read: the tree never names another
// company than the one listed. Read whole, the new company comes with its invoices.
TEST_F(ManagementPageTest, ThePageShownAgainAfterAnImportChoosesTheCompanyItLists)
{
    using namespace std::chrono_literals;
    FakeShellServices services;
    CMainFrame frame(services, std::make_unique<CParvaneSysAgentDoc>(services));
    open(5);
    page->setParent(&frame);
    page->timeTree()->setCurrentItem(TimeNode(page->timeTree(), 1));
    ASSERT_EQ(page->companyTree()->currentItem()->text(0), QStringLiteral("C公司"));
    ASSERT_EQ(Peek(*page).list()->GetItemCount(), 5);
    const QStringList periods = treeTexts(page->timeTree());
    const std::string companies = R"([{"orgId":11,"orgName":"A公司"},{"orgId":12,"orgName":"B公司"},{"orgId":13,"orgName":"C公司"},)"
                                  R"({"orgId":50013,"orgName":"批量A公司49999"}])";
    const webservice::TransferLimits limits = webservice::CurrentTransferLimits();
    struct Case {
        const char* name;
        std::function<void()> fail;  // makes the new company's read fail
        QString words;
    };
    const Case cases[] = {
        {"invoices hung",
         [&] { server.setAnswer("/agent/invoice/getInvoices", standin::ScriptedAnswer::PassThrough().after(10s)); },
         AnswerFailureText(kNoTimelyAnswerCode, QString())},
        {"invoices refused", [&] { setInvoices(5, 500); }, AnswerFailureText(500, QString())},
        {"periods hung",
         [&] { server.setAnswer("/agent/invoice/getTimeNode", standin::ScriptedAnswer::PassThrough().after(10s)); },
         AnswerFailureText(kNoTimelyAnswerCode, QString())},
    };
    setCompanies(companies);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        webservice::SetTransferLimits(testsupport::WithShortPosts(limits));
        c.fail();
        page->pageShownAgain();
        webservice::SetTransferLimits(limits);
        server.clearAnswers("/agent/invoice/getInvoices");
        setTimeNodes(R"(["2024年5月","2024年12月"])");
        setInvoices(5);

        EXPECT_EQ(page->companyTree()->currentItem()->text(0), QStringLiteral("C公司"));
        EXPECT_EQ(page->orgId(), 13);
        EXPECT_EQ(treeTexts(page->timeTree()), periods);
        EXPECT_EQ(page->timeTree()->currentItem()->text(0).trimmed(), QStringLiteral("2024年12月"));
        EXPECT_EQ(Peek(*page).list()->GetItemCount(), 5);
        const QString said = frame.statusText();
        EXPECT_TRUE(said.startsWith(QStringLiteral("“批量A公司49999”的"))) << said.toStdString();
        EXPECT_TRUE(said.contains(c.words)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(QStringLiteral("仍显示“C公司”的发票。"))) << said.toStdString();
        // What the page asks next is asked of the company it shows.
        page->OnBnClickedQuery();
        EXPECT_EQ(lastSent("orgId"), "13");
        EXPECT_EQ(Peek(*page).list()->GetItemCount(), 5);
    }

    // Read whole, the new first company comes with its invoices.
    setInvoiceOrder({900});
    page->pageShownAgain();
    EXPECT_EQ(page->companyTree()->currentItem()->text(0), QStringLiteral("批量A公司49999"));
    EXPECT_EQ(page->orgId(), 50013);
    EXPECT_EQ(lastSent("orgId"), "50013");
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 1);
    ASSERT_EQ(Peek(*page).pageInvoices().size(), 1u);
    EXPECT_EQ(Peek(*page).pageInvoices().front().invId, 900);
    EXPECT_FALSE(frame.statusText().contains(QStringLiteral("未能读取"))) << frame.statusText().toStdString();
    page.reset();
}

TEST_F(ManagementPageTest, PagingMovesOnlyWhereItCan)
{
    open(0);
    const int size = rowsPerPage();
    ASSERT_GT(size, 2);
    setInvoices(2 * size + 3);
    page->OnBnClickedQuery();
    auto* summary = static_cast<QLabel*>(page->control(CViewBillManage::StaticPageSummary));
    auto* pageBox = static_cast<QLineEdit*>(page->control(CViewBillManage::EditPage));
    EXPECT_EQ(summary->text(), QStringLiteral("共3页  %1条").arg(2 * size + 3));
    EXPECT_EQ(pageBox->text(), "1");

    struct Step {
        const char* button;
        const char* sentPage;  // nullptr: nothing sent
        int pageAfter;
    };
    const Step steps[] = {
        {"上一页", nullptr, 1}, {"首页", nullptr, 1}, {"下一页", "2", 2}, {"尾页", "3", 3},
        {"下一页", nullptr, 3}, {"尾页", nullptr, 3}, {"上一页", "2", 2}, {"首页", "1", 1},
    };
    for (const Step& step : steps) {
        const size_t before = queries();
        const QString name = QString::fromUtf8(step.button);
        if (name == "上一页") page->OnBnClickedPrevPage();
        if (name == "首页") page->OnBnClickedFirstPage();
        if (name == "下一页") page->OnBnClickedNextPage();
        if (name == "尾页") page->OnBnClickedLastPage();
        EXPECT_EQ(queries(), before + (step.sentPage ? 1 : 0)) << step.button;
        if (step.sentPage) {
            EXPECT_EQ(lastSent("page"), step.sentPage) << step.button;
        }
        EXPECT_EQ(Peek(*page).currentPage(), step.pageAfter) << step.button;
        EXPECT_EQ(pageBox->text(), QString::number(step.pageAfter)) << step.button;
    }
    EXPECT_EQ(Peek(*page).pageInvoices().front().invId, 1);
    EXPECT_EQ(listColumn(2).first(), "1");  // 序号 counts from the page's first row

    // Keys: one page per press (repeats ignored), Ctrl for the ends.
    Peek(*page).list()->setFocus();
    Key(Peek(*page).list(), Qt::Key_PageDown);
    Key(Peek(*page).list(), Qt::Key_PageDown, Qt::NoModifier, true);
    EXPECT_EQ(Peek(*page).currentPage(), 2);
    Key(Peek(*page).list(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Peek(*page).currentPage(), 3);
    Key(Peek(*page).list(), Qt::Key_PageUp);
    EXPECT_EQ(Peek(*page).currentPage(), 2);
    Key(Peek(*page).list(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Peek(*page).currentPage(), 1);

    // The page box sends its text as typed.
    pageBox->setText(QStringLiteral("x9"));
    Key(pageBox, Qt::Key_Return);
    EXPECT_EQ(lastSent("page"), "x9");

    // A service naming a page beyond its count: the steps go only to pages that exist.
    {
        const std::lock_guard<std::mutex> lock(serviceMutex);
        invoices.answeredPage = 5;
    }
    page->OnBnClickedQuery();
    ASSERT_EQ(Peek(*page).currentPage(), 5);
    const size_t beyond = queries();
    page->OnBnClickedNextPage();
    page->OnBnClickedPrevPage();
    EXPECT_EQ(queries(), beyond);
    page->OnBnClickedLastPage();
    EXPECT_EQ(lastSent("page"), "3");
    {
        const std::lock_guard<std::mutex> lock(serviceMutex);
        invoices.answeredPage = 0;
    }

    // An empty result: nothing to show, and no paging step asks for a page (there is none, not
    // even a page "0").
    setInvoices(0, -90003);
    page->OnBnClickedQuery();
    EXPECT_EQ(summary->text(), QStringLiteral("共0页  0条"));
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 0);
    EXPECT_FALSE(Peek(*page).list()->GetHeaderCheck());
    EXPECT_FALSE(static_cast<QCheckBox*>(page->control(CViewBillManage::CheckAllPages))->isChecked());
    const size_t before = queries();
    page->OnBnClickedLastPage();
    page->OnBnClickedNextPage();
    page->OnBnClickedFirstPage();
    page->OnBnClickedPrevPage();
    Key(Peek(*page).list(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(queries(), before);
    EXPECT_EQ(Peek(*page).currentPage(), 1);
}

TEST_F(ManagementPageTest, TicksMakeASelectionThatSurvivesPaging)
{
    open(0);
    const int size = rowsPerPage();
    setInvoices(size + 2);
    page->OnBnClickedQuery();
    auto* allPages = static_cast<QCheckBox*>(page->control(CViewBillManage::CheckAllPages));
    CListCtrlCl* list = Peek(*page).list();

    // On the box or beside it in the first column: each click flips the row once.
    ClickFirstColumn(list, 0, true);
    ClickFirstColumn(list, 2, false);
    EXPECT_EQ(checkedIds(), (QStringList{"1", "3"}));
    ClickFirstColumn(list, 2, true);
    ClickFirstColumn(list, 2, false);
    EXPECT_EQ(checkedIds(), (QStringList{"1", "3"}));
    EXPECT_TRUE(list->GetCheck(2));
    // A click in another column flips nothing.
    const QRect other = list->GetSubItemRect(1, 3);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, other.center());
    EXPECT_FALSE(list->GetCheck(1));

    page->OnBnClickedNextPage();
    EXPECT_FALSE(list->GetCheck(0));
    EXPECT_EQ(checkedIds(), (QStringList{"1", "3"}));
    // The header box ticks the whole page; with every invoice chosen 1250 follows.
    page->OnHdnItemclickList(0);
    EXPECT_TRUE(list->GetHeaderCheck());
    EXPECT_EQ(checkedIds().size(), 4);
    EXPECT_FALSE(allPages->isChecked());
    page->OnBnClickedPrevPage();
    EXPECT_TRUE(list->GetCheck(0));
    EXPECT_TRUE(list->GetCheck(2));
    EXPECT_FALSE(list->GetHeaderCheck());
    page->OnHdnItemclickList(0);
    EXPECT_EQ(static_cast<int>(Peek(*page).checkedInvoices().size()), size + 2);
    EXPECT_TRUE(allPages->isChecked());
    ClickFirstColumn(list, 1, false);
    EXPECT_FALSE(list->GetHeaderCheck());
    EXPECT_FALSE(allPages->isChecked());

    // 查询 starts a new selection.
    page->OnBnClickedQuery();
    EXPECT_TRUE(Peek(*page).checkedInvoices().empty());
}

TEST_F(ManagementPageTest, RowsShowTheirFieldsGoodsSummaryColoursAndClip)
{
    open(0);
    QStringList titles;
    for (int column = 2; column < Peek(*page).list()->GetColumnCount(); ++column) titles << Peek(*page).list()->GetColumnTitle(column);
    // The excluded keys and the hidden column are not there.
    EXPECT_EQ(titles, (QStringList{"序号", "发票号码", "录入日期", "货物明细"}));

    auto invoice = [](int invId, int recheck, const QString& goods, const char* annex) {
        InvoiceInfo record;
        record.invId = invId;
        record.veragainStateCode = recheck;
        record.annexid = QString::fromUtf8(annex);
        record.invoiceTexts[InvoiceText::createTime] = QStringLiteral("2024-05-03");
        InvFieldInfo number;
        number.CloudName = QStringLiteral("invoiceNumber");
        number.strValue = QStringLiteral("N%1").arg(invId);
        InvFieldInfo lines;
        lines.CloudName = QStringLiteral("invoiceLists");
        lines.strValue = goods;
        record.val = {number, lines};
        return record;
    };
    page->InsertInvoiceRow(invoice(1, 2, QStringLiteral("a:") + QString(198, QLatin1Char('x')), "7"), 0);
    page->InsertInvoiceRow(invoice(2, 3, QStringLiteral("leaveTime:08:30&0_0&seat"), ""), 1);
    page->InsertInvoiceRow(invoice(3, 1, QString(), ""), 2);

    EXPECT_EQ(listColumn(2), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(listColumn(3), (QStringList{"N1", "N2", "N3"}));
    EXPECT_EQ(listColumn(4), (QStringList{"2024-05-03", "2024-05-03", "2024-05-03"}));
    const QString goods = Peek(*page).list()->GetItemText(0, 5);
    EXPECT_EQ(goods.size(), 129);
    EXPECT_EQ(goods, QStringLiteral("a:") + QString(124, QLatin1Char('x')) + QStringLiteral("..."));
    EXPECT_EQ(Peek(*page).list()->GetItemText(1, 5), QStringLiteral("leaveTime:08:30,seat: "));

    const auto* model = static_cast<const ReportListModel*>(Peek(*page).list()->model());
    for (int column = 2; column <= 5; ++column) {
        EXPECT_EQ(model->TextColour(0, column), QColor(255, 0, 0)) << column;
        EXPECT_EQ(model->TextColour(1, column), QColor(255, 0, 0)) << column;
        EXPECT_FALSE(model->TextColour(2, column).has_value()) << column;
    }
    ASSERT_TRUE(model->Pictures(0, 1).has_value());
    EXPECT_EQ(model->Pictures(0, 1)->normal, 1);
    EXPECT_EQ(model->Pictures(0, 1)->selected, 2);
    EXPECT_EQ(model->TextColour(0, 1), QColor(255, 100, 0));
    EXPECT_FALSE(model->Pictures(1, 1).has_value());
    EXPECT_EQ(Peek(*page).list()->GetHeaderCtrl()->ColumnImage(1), 2);
}

TEST_F(ManagementPageTest, TheInputDateHeaderSortsAscendingThenFlips)
{
    open(3);
    const int column = 4;
    ASSERT_EQ(Peek(*page).list()->GetColumnTitle(column), "录入日期");
    for (const char* expected : {"asc", "desc", "asc"}) {
        page->OnHdnItemclickList(column);
        EXPECT_EQ(lastSent("sortType"), expected);
        EXPECT_EQ(lastSent("orderBy"), "inputTime");
        EXPECT_EQ(lastSent("page"), "1");
    }
    // Other titles sort nothing.
    const size_t before = queries();
    page->OnHdnItemclickList(3);
    EXPECT_EQ(queries(), before);
}

TEST_F(ManagementPageTest, EnterQueriesFromTheFilterEditsButTheReimbursersAndArrowsEditText)
{
    open(3);
    const CViewBillManage::Control querying[] = {
        CViewBillManage::EditInvoiceCode, CViewBillManage::EditInvoiceNumber, CViewBillManage::EditInputer,
        CViewBillManage::EditSalesName,   CViewBillManage::EditPurchaserName, CViewBillManage::EditCommodityName,
        CViewBillManage::EditAmountFrom,  CViewBillManage::EditAmountTo};
    for (CViewBillManage::Control id : querying) {
        ClickFirstColumn(Peek(*page).list(), 0, true);
        ASSERT_FALSE(Peek(*page).checkedInvoices().empty());
        const size_t before = queries();
        auto* edit = static_cast<QLineEdit*>(page->control(id));
        edit->setFocus();
        Key(edit, Qt::Key_Return);
        EXPECT_EQ(queries(), before + 1) << id;
        EXPECT_TRUE(Peek(*page).checkedInvoices().empty()) << id;
    }
    auto* reimburser = static_cast<QLineEdit*>(page->control(CViewBillManage::EditUserName));
    reimburser->setFocus();
    const size_t before = queries();
    Key(reimburser, Qt::Key_Return);
    EXPECT_EQ(queries(), before);

    // Delete, Left and Right keep their editing meaning in a text input.
    reimburser->setText(QStringLiteral("abc"));
    reimburser->setCursorPosition(3);
    Key(reimburser, Qt::Key_Left);
    Key(reimburser, Qt::Key_Left);
    Key(reimburser, Qt::Key_Delete);
    EXPECT_EQ(reimburser->text(), "ac");
    Key(reimburser, Qt::Key_Right);
    EXPECT_EQ(reimburser->cursorPosition(), 2);

    // A period click empties the ten filters, in their controls too, and asks without them.
    auto* goods = static_cast<QLineEdit*>(page->control(CViewBillManage::EditCommodityName));
    goods->setText(QStringLiteral("笔"));
    page->OnBnClickedQuery();
    EXPECT_EQ(lastSent("commodityName"), "笔");
    page->timeTree()->setCurrentItem(TimeNode(page->timeTree(), 0));
    EXPECT_EQ(lastSent("commodityName"), "");
    EXPECT_TRUE(goods->text().isEmpty());
    EXPECT_TRUE(reimburser->text().isEmpty());
}

TEST_F(ManagementPageTest, TheTimeTreeMenuOffersExportOnPeriodsOnly)
{
    open(3);
    QTreeWidget* tree = page->timeTree();
    QStringList shown;
    page->timeTree()->setCurrentItem(TimeNode(tree, 1));
    // The root: selected, no menu (the call would not return while one were open).
    page->OnNMRClickTimeTree(tree->visualItemRect(TimeNode(tree, -1)).center());
    EXPECT_EQ(tree->currentItem(), TimeNode(tree, -1));
    EXPECT_EQ(lastSent("month"), "");

    WhenMenuShown([&shown](QMenu* menu) {
        for (QAction* action : menu->actions()) shown << action->text();
    });
    page->OnNMRClickTimeTree(tree->visualItemRect(TimeNode(tree, 0)).center());
    EXPECT_EQ(shown, (QStringList{"导出"}));
    EXPECT_EQ(tree->currentItem(), TimeNode(tree, 0));
    EXPECT_EQ(lastSent("month"), "5");

    // Below the last item: nothing.
    const size_t before = queries();
    page->OnNMRClickTimeTree(QPoint(5, tree->viewport()->height() - 2));
    EXPECT_EQ(tree->currentItem(), TimeNode(tree, 0));
    EXPECT_EQ(queries(), before);
}

TEST_F(ManagementPageTest, ADoubleClickOpensTheDetailAndRereadsThePageShown)
{
    open(0);
    setInvoices(rowsPerPage() + 2);
    page->OnBnClickedQuery();
    page->OnBnClickedNextPage();
    ASSERT_EQ(Peek(*page).currentPage(), 2);
    answerPage(1);  // the re-read's answer names another page

    int mode = 0;
    int shownId = 0;
    size_t navigated = 0;
    modaldriver::WhenShown<CCDlgBillManageModify>([&](CCDlgBillManageModify* dialog) {
        mode = dialog->m_nMode;
        shownId = dialog->m_invoice.invId;
        navigated = dialog->m_vecNavInvoices.size();
        dialog->reject();
    });
    page->OnNMDblclkList(1);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(shownId, rowsPerPage() + 2);
    EXPECT_EQ(navigated, 2u);
    EXPECT_EQ(lastSent("page"), "2");
    EXPECT_EQ(Peek(*page).currentPage(), 2);
    // No row, no dialog.
    const size_t before = queries();
    page->OnNMDblclkList(-1);
    EXPECT_EQ(queries(), before);
}

TEST_F(ManagementPageTest, TheHeaderMenuShowsColumnsAndADraggedOrderOutlivesTheProgram)
{
    open(3);
    // Choosing 销方名称 from the header's menu shows it as the last column.
    WhenMenuShown([](QMenu* menu) {
        QMenu* group = menu->actions().front()->menu();
        ASSERT_NE(group, nullptr);
        for (QAction* action : group->actions())
            if (action->text() == QStringLiteral("销方名称")) action->trigger();
    });
    QHeaderView* header = Peek(*page).list()->horizontalHeader();
    page->OnHeaderRightClick(QPoint(10, 5));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Peek(*page).list()->GetColumnCount() == 7; }));
    EXPECT_EQ(Peek(*page).list()->GetColumnTitle(6), "销方名称");
    EXPECT_EQ(Peek(*page).list()->GetItemCount(), 3);

    // 发票号码 dragged in front of 序号, then the program closes and starts again.
    header->moveSection(3, 2);
    QCoreApplication::sendPostedEvents();  // the page reads the new order by a queued call
    theConfig.WriteTitleFieldXml(theConfig.m_vecTitleField, QStringLiteral("V1"));
    theConfig.m_vecTitleField.clear();
    QString version;
    std::vector<TitleFieldInfo> stored;
    ASSERT_EQ(theConfig.ReadTitleFieldXml(version, stored), 0);
    theConfig.m_vecTitleField = stored;
    page.reset();
    open(3);
    QStringList titles;
    for (int column = 2; column < Peek(*page).list()->GetColumnCount(); ++column) titles << Peek(*page).list()->GetColumnTitle(column);
    EXPECT_EQ(titles, (QStringList{"发票号码", "序号", "录入日期", "货物明细", "销方名称"}));
}

TEST_F(ManagementPageTest, TheHeaderStandsOverItsColumnsWhenAResultNeedsNoScrollingSideways)
{
    // The company's invoices carry an input date wider than the list.
    setInvoiceMembers([](int) { return "\"createTime\":\"" + std::string(200, '9') + "\""; });
    open(3);
    CListCtrlCl* list = Peek(*page).list();
    QScrollBar* sideways = list->horizontalScrollBar();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sideways->maximum() > 0; }));
    sideways->triggerAction(QAbstractSlider::SliderToMaximum);
    const auto shownList = [list] { return testsupport::ShownPixels(*list); };
    ASSERT_TRUE(testsupport::WaitForStill(shownList));
    EXPECT_EQ(HeaderColumnsOffTheRows(*list), QList<int>());

    // A period whose invoices fit: the scroll bar goes, and the header with the rows to the left.
    setInvoiceMembers(nullptr);
    QTreeWidgetItem* period = TimeNode(page->timeTree(), 0);
    QTest::mouseClick(page->timeTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      page->timeTree()->visualItemRect(period).center());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sideways->maximum() == 0; }));
    ASSERT_TRUE(testsupport::WaitForStill(shownList));
    EXPECT_EQ(HeaderColumnsOffTheRows(*list), QList<int>());
}

// Rows of every kind: the goods names of an invoice's goods lines fill 货物名称 (no invoice has a
// field of that key), and a railway ticket's date and fare, which the service writes as
// "2026年12月14日" and "332.27元" in this list, show in the form of every other row.
TEST_F(ManagementPageTest, GoodsNamesComeFromTheGoodsLinesAndEveryKindShowsOneDateAndAmountForm)
{
    theConfig.m_vecTitleField = {Column("billingDate", "开票日期", 2, "000001"), Column("totalAmount", "金额", 2, "000002"),
                                 Column("commodityName", "货物名称", 2, "000003")};
    open(0);
    struct Kind { int code; const char* date; const char* amount; const char* listKey; const char* lines; };
    const Kind kinds[] = {
        {10, "2026-10-26", "165.19", "invoiceLists", "commodityName:打印纸&0_0&unit:箱&&commodityName:办公用品&0_0&unit:批"},
        {11, "2026-10-27", "35.00", "invoiceLists", "commodityName:餐饮服务&0_0&quantity:1"},
        {20, "2026年12月14日", "332.27元", nullptr, nullptr},
        {27, "2026-11-02", "880.00", "flights", "from:北京首都&0_0&to:深圳宝安"},
        {15, "2026-09-30", "146810.00", nullptr, nullptr},
        {25, "2026-10-05", "23.50", nullptr, nullptr},
    };
    int row = 0;
    for (const Kind& kind : kinds) {
        InvoiceInfo record;
        record.invId = row + 1;
        record.invoiceTypeCode = kind.code;
        record.invoiceTexts[InvoiceText::billingDate] = QString::fromUtf8(kind.date);
        record.invoiceTexts[InvoiceText::totalAmount] = QString::fromUtf8(kind.amount);
        if (kind.listKey) {
            InvFieldInfo lines;
            lines.CloudName = QString::fromUtf8(kind.listKey);
            lines.strValue = QString::fromUtf8(kind.lines);
            record.val = {lines};
        }
        page->InsertInvoiceRow(record, row++);
    }
    const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QRegularExpression amount(QStringLiteral("^\\d+\\.\\d{2}$"));
    for (const QString& text : listColumn(2)) EXPECT_TRUE(date.match(text).hasMatch()) << text.toStdString();
    for (const QString& text : listColumn(3)) EXPECT_TRUE(amount.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(Peek(*page).list()->GetItemText(2, 2), QStringLiteral("2026-12-14"));
    EXPECT_EQ(Peek(*page).list()->GetItemText(2, 3), QStringLiteral("332.27"));
    EXPECT_EQ(listColumn(4), (QStringList{"打印纸,办公用品", "餐饮服务", "", "", "", ""}));
}

// The selected company and time node read as clearly on their selection as the other captions on
// the white, with the focus in the tree or elsewhere.
TEST_F(ManagementPageTest, TheSelectedCompanyAndTimeNodeReadClearlyOnTheirSelection)
{
    open(3);
    QTreeWidget* companies = page->companyTree();
    QTreeWidget* times = page->timeTree();
    QTreeWidgetItem* root = times->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_GE(root->childCount(), 2);
    times->setCurrentItem(root->child(1));
    ASSERT_TRUE(root->child(1)->isSelected());
    // The query the selection started has ended and the trees measured their names.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return times->isEnabled() && companies->isEnabled(); }));
    ASSERT_TRUE(testsupport::WaitForStill([&] { return page->grab().toImage(); }));
    ASSERT_EQ(companies->currentItem(), companies->topLevelItem(0));
    const double plainTime = testsupport::CaptionContrast(times, root->child(0));
    const double plainCompany = testsupport::CaptionContrast(companies, companies->topLevelItem(1));
    ASSERT_GT(plainTime, 3.0);
    ASSERT_GT(plainCompany, 3.0);
    for (QTreeWidget* focused : {times, companies}) {
        focused->setFocus();
        QCoreApplication::processEvents();
        times->viewport()->repaint();
        companies->viewport()->repaint();
        const char* where = focused == times ? "focus in the times" : "focus in the companies";
        EXPECT_GE(testsupport::CaptionContrast(times, root->child(1)), 0.85 * plainTime) << "the time node, " << where << "; unselected " << plainTime;
        EXPECT_GE(testsupport::CaptionContrast(companies, companies->currentItem()), 0.85 * plainCompany)
            << "the company, " << where << "; unselected " << plainCompany;
    }
}
