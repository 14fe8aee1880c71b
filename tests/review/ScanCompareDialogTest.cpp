// The scan-and-compare dialog against the stand-in: opening and counters, the refresh timers,
// the linked panes and their images, pairing by hand, deleting scans, and the decision.

#include "ScanCompareFixture.h"
#include "support/TextRecorder.h"

#include "foundation/CGlobalConfig.h"
#include "imaging/CPageBillInputShowImage.h"
#include "imaging/CRawImage.h"
#include "imaging/ImageFetcher.h"
#include "review/ScanCheckReviewRunner.h"
#include "shell/RequestPoller.h"
#include "standin/MinimalPdf.h"
#include "support/DrawnFace.h"
#include "support/Waits.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

#include <optional>

using namespace scantest;
using standin::ScriptedAnswer;

namespace {

constexpr const char* kList = "/agent/invoiceScan/getInvoiceScan";
constexpr const char* kPair = "/agent/invoiceScan/updateInvoiceScan";
constexpr const char* kDelete = "/agent/invoiceScan/deleteScan";

const InvoiceSpec kVat{1, "3300241130", "00010001", "100.00", "交通费", "/img/invoice.jpg"};
const InvoiceSpec kTrain{20, "", "E1", "55.50", "交通费", "/img/invoice.jpg"};
const InvoiceSpec kAttachment{101, "", "", "9.00", "", ""};

QString Text(const char* text) { return QString::fromUtf8(text); }

const ScanCardGroup& LastGroup(const std::vector<ScanCardGroup>& groups) { return groups.back(); }

std::vector<int> CardIds(const std::vector<ScanCardGroup>& groups, bool strayPages)
{
    std::vector<int> ids;
    for (const ScanCardGroup& group : groups)
        if (group.IsUnmatched() == strayPages)
            for (const ScanCardMergeNode& stack : group.vecMerge)
                for (const ScanCardInfo& card : stack.vecCards)
                    ids.push_back(card.nId);
    return ids;
}

// A copy of the card: the panes hand out copies of their groups, which end with the statement.
std::optional<ScanCardInfo> FindCard(const std::vector<ScanCardGroup>& groups, int id)
{
    for (const ScanCardGroup& group : groups)
        for (const ScanCardMergeNode& stack : group.vecMerge)
            for (const ScanCardInfo& card : stack.vecCards)
                if (card.nId == id)
                    return card;
    return std::nullopt;
}

class ScanCompareDialog : public ScanCompareFixture
{
protected:
    std::string sentField(const char* path, const char* field, size_t index = 0) const
    {
        const auto requests = server.requestsFor(path);
        return index < requests.size() ? requests[index].text(field).value_or("<none>") : "<no request>";
    }
    // Lets the next refresh tick run and apply its answer: its request reached the service and
    // the dialog's poller no longer waits for the answer (taken in as it stops waiting).
    bool waitForTick()
    {
        const size_t before = server.requestsFor(kList).size();
        const RequestPoller* poller = dialog->findChild<RequestPoller*>();
        return poller && testsupport::WaitUntil([&] { return server.requestsFor(kList).size() > before && !poller->IsWaiting(); });
    }
};

TEST_F(ScanCompareDialog, OpeningShowsTheBillsCardsItsPagesAndTheCountsOfTheBillSide)
{
    const int vat = addInvoice(kVat);
    const int train = addInvoice(kTrain);
    addInvoice(kAttachment);
    const int paired = addPage(PageOf(vat, kVat, "17"));
    standin::model::ScanPage stray = PageOf(0, kVat, "17");
    stray.invoiceNumber = "99999999";
    stray.amountTax = "7.25";
    const int strayId = addPage(stray);

    CDlgExpenseManageScanCheck& dlg = open();
    EXPECT_EQ(dlg.windowTitle(), Text("扫描审核"));
    EXPECT_EQ(dlg.LabelText(1649), Text("三月差旅"));
    // No card for the attachment record; the stray page closes both layouts in "未匹配发票".
    EXPECT_EQ(CardIds(dlg.BillPane()->GetGroups(), false), (std::vector<int>{vat, train}));
    EXPECT_EQ(CardIds(dlg.PaperPane()->GetGroups(), false), (std::vector<int>{paired, train}));
    EXPECT_TRUE(LastGroup(dlg.PaperPane()->GetGroups()).IsUnmatched());
    EXPECT_EQ(CardIds(dlg.PaperPane()->GetGroups(), true), std::vector<int>{strayId});

    EXPECT_EQ(dlg.LabelText(1664), Text("共2张,155.50元"));
    EXPECT_EQ(dlg.LabelText(1671), Text("1张,100.00元"));
    EXPECT_EQ(dlg.LabelText(1672), Text("1张,55.50元"));
    EXPECT_EQ(dlg.LabelText(1668), Text("共2张,107.25元"));
    EXPECT_EQ(dlg.LabelText(1673), Text("1张,100.00元"));
    EXPECT_EQ(dlg.LabelText(1674), Text("1张,7.25元"));
    EXPECT_EQ(dlg.UnmatchedColour(true), QColor(252, 14, 14));
    EXPECT_TRUE(dlg.IsDecisionShown(false));
    EXPECT_FALSE(dlg.IsDecisionShown(true));
    EXPECT_EQ(dlg.m_vecMatchedIds, std::vector<int>{vat});
    EXPECT_EQ(dlg.m_vecUnmatchedIds, std::vector<int>{train});
    EXPECT_EQ(dlg.BatchNumbers(), std::vector<QString>{QStringLiteral("17")});
    EXPECT_EQ(timerStarts(), (std::vector<std::pair<int, int>>{{1, 1000}}));
}

// Every text of a card (fee type, amount, seller or type, date) is drawn at least as tall as the
// dialog's own texts: at 3 % of a 1366-pixel screen's dialog the seller and date were 8 grey pixels.
TEST_F(ScanCompareDialog, TheCardsTextsReadAtLeastAsTallAsTheDialogsOwn)
{
    const int vat = addInvoice(kVat);
    server.context().model.write([&](ModelData& data) {
        data.invoices.find(vat)->salesName = "南京嘉木餐饮管理有限公司";
        data.invoices.find(vat)->billingDate = "2026-10-16";
        return 0;
    });
    CDlgExpenseManageScanCheck& dlg = open();
    QWidget* viewport = dlg.BillPane()->viewport();
    testsupport::TextRecorder recorder(viewport->size());
    viewport->render(&recorder);
    const testsupport::PaintedTexts painted = recorder.Painted();
    // The seller (whole or cut short with "…") and the date are the card's smallest texts.
    ASSERT_TRUE(std::any_of(painted.Texts().begin(), painted.Texts().end(),
                            [](const testsupport::DrawnText& drawn) { return drawn.text.startsWith(QStringLiteral("南京")); }));
    ASSERT_TRUE(painted.Has(QStringLiteral("2026-10-16")));
    const int dialogLine = QFontMetrics(dlg.font()).height();
    for (const testsupport::DrawnText& drawn : painted.Texts())
        EXPECT_GE(QFontMetrics(drawn.font).height(), dialogLine - 1)
            << drawn.text.toStdString() << " beside the dialog's " << dialogLine << " px lines";
}

// An invoice entered by hand has no fee type of its own: its cards stand under the fee type the
// bill's invoice lists show for it (the one its fee-type rules give), never under a blank heading.
TEST_F(ScanCompareDialog, AnInvoiceWithoutFeeTypeStandsUnderTheFeeTypeItsRulesGive)
{
    struct RestoredFeeTypes {
        std::vector<FeeTypeInfo> saved = theConfig.m_vecFeeType;
        ~RestoredFeeTypes() { theConfig.m_vecFeeType = saved; }
    } restored;
    FeeTypeInfo office;
    office.name = QStringLiteral("办公费");
    office.rules.push_back(FeeRuleInfo{QStringLiteral("发票类型"), QString(), {QStringLiteral("1")}});
    theConfig.m_vecFeeType = {office};
    InvoiceSpec manual = kVat;
    manual.costType.clear();
    const int vat = addInvoice(manual);
    const int train = addInvoice(kTrain);

    CDlgExpenseManageScanCheck& dlg = open();
    std::vector<QString> headings;
    for (const ScanCardGroup& group : dlg.BillPane()->GetGroups())
        if (!group.IsUnmatched()) headings.push_back(group.strGroupName);
    EXPECT_EQ(headings, (std::vector<QString>{QStringLiteral("办公费"), QStringLiteral("交通费")}));
    EXPECT_EQ(FindCard(dlg.BillPane()->GetGroups(), vat).value_or(ScanCardInfo{}).strFeeType, QStringLiteral("办公费"));
    EXPECT_EQ(FindCard(dlg.BillPane()->GetGroups(), train).value_or(ScanCardInfo{}).strFeeType, QStringLiteral("交通费"));
    QWidget* viewport = dlg.BillPane()->viewport();
    testsupport::TextRecorder recorder(viewport->size());
    viewport->render(&recorder);
    EXPECT_TRUE(recorder.Painted().Has(QStringLiteral("办公费")));
}

TEST_F(ScanCompareDialog, ABillOfAttachmentsOnlyCountsNothingAndOffersConsistent)
{
    addInvoice(kAttachment);
    CDlgExpenseManageScanCheck& dlg = open();
    EXPECT_TRUE(CardIds(dlg.BillPane()->GetGroups(), false).empty());
    EXPECT_EQ(dlg.LabelText(1664), Text("共0张,0.00元"));
    EXPECT_EQ(dlg.UnmatchedColour(true), QColor(99, 188, 52));
    EXPECT_TRUE(dlg.IsDecisionShown(true));
    EXPECT_FALSE(dlg.IsDecisionShown(false));
}

TEST_F(ScanCompareDialog, PollingGoesOnWhileAPageIsRecognisedThenStopsAfterAQuietTickOfEachTimer)
{
    const int vat = addInvoice(kVat);
    standin::model::ScanPage recognising;
    recognising.examineState = standin::model::kChecking;
    recognising.pollsLeft = 3;  // the opening and one tick see it in recognition
    recognising.imgPath = "/img/page.jpg";
    const int page = addPage(recognising);

    CDlgExpenseManageScanCheck& dlg = open();
    EXPECT_TRUE(dlg.IsDecisionShown(false));
    ASSERT_TRUE(waitForQuiet());
    // Opening, a tick in recognition, the quiet tick of timer 1 and the confirming one of timer 2.
    EXPECT_EQ(server.requestsFor(kList).size(), 4u);
    EXPECT_EQ(timerStarts(), (std::vector<std::pair<int, int>>{{1, 1000}, {2, 1000}}));
    // The service recognised the page as the bill's invoice.
    EXPECT_EQ(CardIds(dlg.PaperPane()->GetGroups(), false), std::vector<int>{page});
    EXPECT_EQ(dlg.m_vecMatchedIds, std::vector<int>{vat});
    EXPECT_TRUE(dlg.IsDecisionShown(true));
}

TEST_F(ScanCompareDialog, AClickSelectsTheRowBesideItAndShowsBothImages)
{
    const int vat = addInvoice(kVat);
    const int train = addInvoice(kTrain);
    const int page = addPage(PageOf(vat, kVat));
    CDlgExpenseManageScanCheck& dlg = open();
    QSignalSpy shown(&dlg, &CDlgExpenseManageScanCheck::imageShown);

    const std::optional<ScanCardInfo> card = FindCard(dlg.BillPane()->GetGroups(), vat);
    ASSERT_TRUE(card);
    Send(dlg.BillPane(), Note(dlg.BillPane(), LVEXN_CARDCLICK, 1, vat, 0, false, false, card->rcItem.center()));
    EXPECT_EQ(dlg.PaperPane()->GetSelectedCard(), page);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown.count() >= 2; }));
    EXPECT_TRUE(QFileInfo(dlg.BillImagePath()).suffix() == QStringLiteral("jpg"));
    EXPECT_NE(dlg.BillImagePath(), ImageFetcher::FailurePicture());
    EXPECT_NE(dlg.PaperImagePath(), ImageFetcher::FailurePicture());
    EXPECT_FALSE(dlg.PaperImagePath().isEmpty());
    ASSERT_TRUE(dlg.BillViewer()->GetImage());
    EXPECT_EQ(dlg.BillViewer()->GetImage()->GetWidth(), 300);
    EXPECT_EQ(dlg.PaperViewer()->GetImage()->GetWidth(), 200);

    // An empty slot carries the invoice's id: the paper side clears, the bill side shows it.
    shown.clear();
    const std::optional<ScanCardInfo> slot = FindCard(dlg.PaperPane()->GetGroups(), train);
    ASSERT_TRUE(slot);
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_CARDCLICK, 1, train, 0, false, false, slot->rcItem.center()));
    EXPECT_TRUE(dlg.PaperImagePath().isEmpty());
    EXPECT_EQ(dlg.BillPane()->GetSelectedCard(), train);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return shown.count() >= 2; }));
    EXPECT_FALSE(dlg.BillImagePath().isEmpty());
}

TEST_F(ScanCompareDialog, AClickOnAnUnmatchedPageLeavesNoInvoiceOnTheBillSide)
{
    const int vat = addInvoice(kVat);
    standin::model::ScanPage stray = PageOf(0, kVat, "17");
    stray.invoiceNumber = "99999999";
    const int strayId = addPage(stray);
    CDlgExpenseManageScanCheck& dlg = open();
    QSignalSpy shown(&dlg, &CDlgExpenseManageScanCheck::imageShown);

    const std::optional<ScanCardInfo> card = FindCard(dlg.BillPane()->GetGroups(), vat);
    ASSERT_TRUE(card);
    Send(dlg.BillPane(), Note(dlg.BillPane(), LVEXN_CARDCLICK, 1, vat, 0, false, false, card->rcItem.center()));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dlg.BillImagePath().isEmpty(); }));

    // Beside a page of "未匹配发票" the bill pane holds no card.
    const std::optional<ScanCardInfo> page = FindCard(dlg.PaperPane()->GetGroups(), strayId);
    ASSERT_TRUE(page);
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_CARDCLICK, 1, strayId, 0, false, false, page->rcItem.center()));
    EXPECT_EQ(dlg.BillPane()->GetSelectedCard(), -1);
    EXPECT_TRUE(dlg.BillImagePath().isEmpty());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !dlg.PaperImagePath().isEmpty(); }));
    EXPECT_TRUE(dlg.BillImagePath().isEmpty()) << "the invoice clicked before came back";
}

// An invoice entered by hand has no picture: the bill side shows its face drawn from its fields
// (a VAT invoice's paper at 300 dpi), never the failure picture, which stays for a download
// that failed.
TEST_F(ScanCompareDialog, ImagesShowAPdfsFirstPageTheFaceOfAnInvoiceEnteredByHandAndTheFailurePicture)
{
    server.context().files.put("/img/original.pdf", standin::OnePagePdf("page one"), true);
    const struct {
        const char* imgPath;
        bool failed;
    } cases[] = {{"/img/original.pdf", false}, {"/img/missing.jpg", true}, {"", false}};
    for (const auto& c : cases) {
        InvoiceSpec spec = kVat;
        spec.imgPath = c.imgPath;
        addInvoice(spec);
    }
    CDlgExpenseManageScanCheck& dlg = open();
    const std::vector<int> ids = CardIds(dlg.BillPane()->GetGroups(), false);
    ASSERT_EQ(ids.size(), std::size(cases));
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].imgPath);
        QSignalSpy shown(&dlg, &CDlgExpenseManageScanCheck::imageShown);
        Send(dlg.BillPane(), Note(dlg.BillPane(), LVEXN_CARDCLICK, 0, ids[i]));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return shown.count() == 1; }));
        EXPECT_EQ(dlg.BillImagePath() == ImageFetcher::FailurePicture(), cases[i].failed);
        EXPECT_TRUE(dlg.BillImagePath().endsWith(QStringLiteral(".jpg")));
        ASSERT_TRUE(dlg.BillViewer()->GetImage());
        const int crossPixels = testsupport::FailureCrossPixels(dlg.BillViewer()->grab().toImage());
        EXPECT_EQ(crossPixels > 0, cases[i].failed) << crossPixels;
        if (!*cases[i].imgPath) {
            EXPECT_EQ(dlg.BillViewer()->GetImage()->GetWidth(), 2834);
        }
    }
    EXPECT_EQ(server.requestsFor("/download/downloadImg").size(), 2u);
}

TEST_F(ScanCompareDialog, ScrollingFoldingAndDraggingFollowInTheOtherPane)
{
    for (int i = 0; i < 30; ++i) {
        InvoiceSpec spec = kVat;
        spec.number = std::to_string(1000 + i);
        addInvoice(spec);
    }
    const auto savedTypes = theConfig.m_vecInvType;
    InvTypeInfo quotaType;
    quotaType.InvoiceTypeIndex = invoicekind::kQuota;
    quotaType.InvoiceTypeName = QStringLiteral("定额发票");
    theConfig.m_vecInvType = {quotaType};
    InvoiceSpec quota{23, "0330", "1", "10.00", "交通费", ""};
    addInvoice(quota);
    quota.number = "2";
    addInvoice(quota);
    CDlgExpenseManageScanCheck& dlg = open();
    theConfig.m_vecInvType = savedTypes;
    dlg.resize(900, 400);
    QApplication::processEvents();

    QSignalSpy paperNotes(dlg.PaperPane(), &CListViewEX::notification);
    Send(dlg.BillPane(), Note(dlg.BillPane(), LVEXN_SCROLL, -1, 60));
    EXPECT_EQ(dlg.PaperPane()->GetScrollPosition(), 60);
    EXPECT_EQ(paperNotes.count(), 0);  // no notification back

    // The two quota invoices stack; folding the stack in the bill pane folds it beside, and the
    // fold outlives the next refresh in both panes.
    const auto groups = dlg.BillPane()->GetGroups();
    int group = -1, stack = -1;
    for (size_t g = 0; g < groups.size(); ++g)
        for (size_t s = 0; s < groups[g].vecMerge.size(); ++s)
            if (groups[g].vecMerge[s].vecCards.size() == 2)
                group = int(g), stack = int(s);
    ASSERT_GE(group, 0);
    Send(dlg.BillPane(), Note(dlg.BillPane(), LVEXN_GROUPTOGGLE, 0, group, stack));
    EXPECT_FALSE(dlg.PaperPane()->GetGroups()[group].vecMerge[stack].bExpand);
    ASSERT_TRUE(waitForTick());
    EXPECT_FALSE(dlg.PaperPane()->GetGroups()[group].vecMerge[stack].bExpand);
    EXPECT_FALSE(dlg.BillPane()->GetGroups()[group].vecMerge[stack].bExpand);

    // Dragging over an empty slot highlights the invoice beside it.
    const int slot = CardIds(dlg.PaperPane()->GetGroups(), false).front();
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DRAGOVER, 0, slot));
    EXPECT_EQ(dlg.BillPane()->GetHighlightedCard(), slot);
}

TEST_F(ScanCompareDialog, DroppingPairsAPageByHandAndReleasingItFreesTheInvoice)
{
    const int vat = addInvoice(kVat);
    const int train = addInvoice(kTrain);
    addPage(PageOf(vat, kVat));
    standin::model::ScanPage stray = PageOf(0, kVat);
    stray.invoiceNumber = "123";
    const int strayId = addPage(stray);
    CDlgExpenseManageScanCheck& dlg = open();
    ASSERT_TRUE(dlg.IsDecisionShown(false));

    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DROP, 0, strayId, train, true, false));
    ASSERT_EQ(server.requestsFor(kPair).size(), 1u);
    EXPECT_EQ(sentField(kPair, "scanId"), std::to_string(strayId));
    EXPECT_EQ(sentField(kPair, "reimbId"), std::to_string(train));
    EXPECT_EQ(sentField(kPair, "manual"), "1");
    EXPECT_EQ(timerStarts().back(), std::make_pair(1, 500));
    EXPECT_EQ(dlg.BillPane()->GetSelectedCard(), train);
    ASSERT_TRUE(waitForTick());
    EXPECT_TRUE(CardIds(dlg.PaperPane()->GetGroups(), true).empty());
    EXPECT_TRUE(dlg.IsDecisionShown(true));
    EXPECT_EQ(dlg.UnmatchedColour(true), QColor(99, 188, 52));

    // Dropped on the header of "未匹配发票": released, and the bill pane selects nothing.
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DROP, 1, strayId, -1, true, false));
    ASSERT_EQ(server.requestsFor(kPair).size(), 2u);
    EXPECT_EQ(sentField(kPair, "reimbId", 1), "0");
    EXPECT_EQ(sentField(kPair, "manual", 1), "1");
    EXPECT_EQ(dlg.BillPane()->GetSelectedCard(), -1);
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(CardIds(dlg.PaperPane()->GetGroups(), true), std::vector<int>{strayId});
    EXPECT_TRUE(dlg.IsDecisionShown(false));

    // A drop on no free row sends nothing and leaves nothing highlighted.
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DROP, 0, strayId, -1, false, true));
    EXPECT_EQ(server.requestsFor(kPair).size(), 2u);
    EXPECT_EQ(dlg.BillPane()->GetHighlightedCard(), -1);

    // A refused pairing shows the service's message.
    server.queueAnswer(kPair, ScriptedAnswer::Json(R"({"code":-1,"msg":"扫描页已锁定"})"));
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DROP, 0, strayId, train, true, false));
    EXPECT_EQ(messages.texts(), QStringList{Text("扫描页已锁定")});
}

TEST_F(ScanCompareDialog, DeletingRefusesPagesInRecognitionAndFreesABatchWithItsLastPage)
{
    const int vat = addInvoice(kVat);
    const int first = addPage(PageOf(vat, kVat, "17"));
    standin::model::ScanPage second = PageOf(0, kVat, "17");
    second.invoiceNumber = "2";
    const int secondId = addPage(second);
    standin::model::ScanPage recognising = PageOf(0, kVat, "18");
    recognising.examineState = standin::model::kChecking;
    recognising.pollsLeft = 1000;
    const int recognisingId = addPage(recognising);
    CDlgExpenseManageScanCheck& dlg = open();

    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DELETECARD, 0, recognisingId));
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DELETEALL, 0, 0));
    dlg.OnBnClickedClear();
    EXPECT_EQ(messages.texts(), (QStringList{Text("该票属于正在审核数据，不能进行删除操作！"),
                                             Text("当前存在正在审核数据，不能进行删除操作！"),
                                             Text("当前存在正在审核数据，不能进行删除操作！")}));
    EXPECT_TRUE(server.requestsFor(kDelete).empty());

    // Batch 17 keeps a page after the first deletion and is free after the second.
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DELETECARD, 0, first));
    EXPECT_EQ(sentField(kDelete, "invIds"), std::to_string(first));
    EXPECT_EQ(sentField(kDelete, "bid"), "");
    EXPECT_EQ(dlg.BatchNumbers(), (std::vector<QString>{QStringLiteral("17"), QStringLiteral("18")}));
    EXPECT_EQ(timerStarts().back(), std::make_pair(1, 500));
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(pagesInModel().size(), 2u);
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DELETECARD, 0, secondId));
    EXPECT_EQ(dlg.BatchNumbers(), std::vector<QString>{QStringLiteral("18")});
    EXPECT_EQ(pagesInModel().size(), 1u);
    Send(dlg.PaperPane(), Note(dlg.PaperPane(), LVEXN_DELETECARD, 0, -1));  // no row
    EXPECT_EQ(server.requestsFor(kDelete).size(), 2u);
}

TEST_F(ScanCompareDialog, ClearingDeletesEveryPageOfTheBillOrSendsNothingWithoutPages)
{
    const int vat = addInvoice(kVat);
    CDlgExpenseManageScanCheck& empty = open();
    empty.OnBnClickedClear();
    EXPECT_TRUE(server.requestsFor(kDelete).empty());
    dialog.reset();

    const int first = addPage(PageOf(vat, kVat, "17"));
    const int second = addPage(PageOf(0, kVat, "18"));
    CDlgExpenseManageScanCheck& dlg = open();
    dlg.OnBnClickedClear();
    EXPECT_EQ(sentField(kDelete, "invIds"), std::to_string(first) + "," + std::to_string(second));
    EXPECT_EQ(sentField(kDelete, "bid"), std::to_string(bid));
    EXPECT_TRUE(dlg.BatchNumbers().empty());
    EXPECT_TRUE(pagesInModel().empty());
    // The next tick turns every row into an empty slot.
    ASSERT_TRUE(waitForTick());
    EXPECT_EQ(CardIds(dlg.PaperPane()->GetGroups(), false), std::vector<int>{vat});
    EXPECT_FALSE(FindCard(dlg.PaperPane()->GetGroups(), vat)->bMatched);
}

// The review as the list under review runs it; the reviewer's keys arrive once the dialog shows.
TEST_F(ScanCompareDialog, TheReviewEndsWithADecisionOrWithoutOne)
{
    const int vat = addInvoice(kVat);
    const int train = addInvoice(kTrain);
    addPage(PageOf(vat, kVat));
    ScanCheckReviewRunner runner(*document);
    // Acts once the dialog runs modally (its opening has a loop of its own before that).
    const auto whenShown = [](std::function<void(CDlgExpenseManageScanCheck&)> act) {
        auto* poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [poll, act] {
            auto* dlg = qobject_cast<CDlgExpenseManageScanCheck*>(QApplication::activeModalWidget());
            if (!dlg || !dlg->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            act(*dlg);
        });
        poll->start();
    };

    // Enter is no decision; Escape closes without one.
    whenShown([](CDlgExpenseManageScanCheck& dlg) {
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible());
        QTest::keyClick(&dlg, Qt::Key_Escape);
    });
    ScanReviewOutcome outcome = runner.RunScanReview(Bill(), nullptr);
    EXPECT_FALSE(outcome.decided);

    whenShown([](CDlgExpenseManageScanCheck& dlg) { dlg.OnBnClickedMismatch(); });
    outcome = runner.RunScanReview(Bill(), nullptr);
    EXPECT_TRUE(outcome.decided);
    EXPECT_FALSE(outcome.consistent);
    EXPECT_EQ(outcome.matchedIds, std::vector<int>{vat});
    EXPECT_EQ(outcome.unmatchedIds, std::vector<int>{train});

    whenShown([](CDlgExpenseManageScanCheck& dlg) { dlg.OnBnClickedMatch(); });
    outcome = runner.RunScanReview(Bill(), nullptr);
    EXPECT_TRUE(outcome.decided);
    EXPECT_TRUE(outcome.consistent);
    EXPECT_TRUE(messages.texts().isEmpty());
}

}  // namespace
