// The scan-and-compare dialog's two linked panes: clicks, scrolling, folding, pairing by hand,
// deleting scans, and the images of the invoice and of the page selected.
#include "review/CDlgExpenseManageScanCheck.h"

#include "foundation/AnswerFailureText.h"
#include "imaging/CPageBillInputShowImage.h"
#include "invoiceface/InvoiceImageMaker.h"
#include "platform/MessageBox.h"
#include "review/CListViewEX.h"
#include "shell/RunWithoutFreezing.h"
#include "webservice/CWebServiceClient.h"

#include <QStringList>
#include <algorithm>

namespace {

// Keeps the two panes and the two picture viewers in step and carries the user's changes to the
// service. OnPaneNotification receives the events of both panes and passes each to a handler,
// which looks the card up by id in the bill's invoices or in m_vecScans. Pairing and deleting send
// a request first and, if it succeeds, restart the refresh timer instead of editing the list of
// scans themselves. Pictures are requested per side and arrive later in OnImageReady, which uses
// the angle stored at the time of the request.
constexpr int kRecognising = ScanRefreshTimerRule::kRecognisingState;

struct ServiceAnswer
{
    // Starts as a failure, since the callers take only 0 for success.
    int code = -1;
    QString msg;
};

void ShowServiceFailure(const ServiceAnswer& answer)
{
    platform::ShowMessage(AnswerFailureText(answer.code, answer.msg), platform::MsgIconError);
}

}  // namespace

// Clicks, scrolling and folding are mirrored from either pane to the other, whereas drops,
// highlighting and deletions are acted on only when they come from the paper pane.
void CDlgExpenseManageScanCheck::OnPaneNotification(bool fromBill, const ListViewExDispInfo& info)
{
    CListViewEX* other = fromBill ? m_pPaperPane : m_pBillPane;
    switch (info.hdr.code) {
    case LVEXN_CARDCLICK:
        fromBill ? OnBillCardClick(info) : OnPaperCardClick(info);
        break;
    case LVEXN_SCROLL:
        other->ScrollToPosition(QPoint(0, info.nValue1));
        break;
    case LVEXN_GROUPTOGGLE:
        OnGroupToggle(fromBill, info);
        break;
    case LVEXN_DROP:
        if (!fromBill)
            OnPaperDrop(info);
        break;
    case LVEXN_DRAGOVER:
        // Over an empty slot this highlights the invoice beside it, whose image the bill side
        // then shows through the bill pane's click.
        if (!fromBill)
            m_pBillPane->HighlightCard(info.nValue1);
        break;
    case LVEXN_DELETECARD:
        if (!fromBill)
            OnPaperDeleteCard(info);
        break;
    case LVEXN_DELETEALL:
        if (!fromBill)
            OnPaperDeleteAll();
        break;
    default:
        break;
    }
}

// A user's click arrives with nState 1 and selects the card at the same point in the other pane.
// That pane's answer carries 0, so its handler shows its own picture and stops, and the two do not
// go on selecting each other.
void CDlgExpenseManageScanCheck::OnBillCardClick(const ListViewExDispInfo& info)
{
    const auto record = std::find_if(m_bill.invoices.begin(), m_bill.invoices.end(),
                                     [&](const InvoiceInfo& invoice) { return invoice.invId == info.nValue1; });
    // The drawer goes along in each case, but matters for an invoice whose imgPath is empty.
    if (record != m_bill.invoices.end())
        ShowImage(true, record->imgPath, record->angle, InvoiceFaceDrawer(*record));
    else
        ClearImage(true);
    if (info.nState == 1)  // a click by the user; the row beside it answers with state 0
        m_pPaperPane->SelectCardAt(info.ptMouse.x(), info.ptMouse.y());
}

// Mirrors OnBillCardClick, but without a drawer, as a scanned page has no fields from which a
// picture is drawn here.
void CDlgExpenseManageScanCheck::OnPaperCardClick(const ListViewExDispInfo& info)
{
    const auto page = std::find_if(m_vecScans.begin(), m_vecScans.end(),
                                   [&](const ScanCheckInfo& scan) { return scan.scanId == info.nValue1; });
    if (page != m_vecScans.end())
        ShowImage(false, page->imgPath, page->angle);
    else
        ClearImage(false);  // an empty slot carries the invoice's id
    if (info.nState == 1)
        m_pBillPane->SelectCardAt(info.ptMouse.x(), info.ptMouse.y());
}

// nValue1 is the group, nValue2 the stack inside it, and nState the new fold, with 0 meaning
// folded. The indexes are checked against each layout separately, because the two need not have
// the same size.
void CDlgExpenseManageScanCheck::OnGroupToggle(bool fromBill, const ListViewExDispInfo& info)
{
    // Both copies take the fold: the next refresh builds the paper layout from the bill layout,
    // which would otherwise unfold a stack folded in the bill pane.
    for (std::vector<ScanCardGroup>* layout : {&m_vecBillGroups, &m_vecPaperGroups}) {
        if (info.nValue1 < 0 || info.nValue1 >= int(layout->size()))
            return;
        std::vector<ScanCardMergeNode>& stacks = (*layout)[info.nValue1].vecMerge;
        if (info.nValue2 < 0 || info.nValue2 >= int(stacks.size()))
            return;
        stacks[info.nValue2].bExpand = info.nState != 0;
    }
    // Only the opposite pane is given its layout again; the one that reported the fold is left
    // alone.
    if (fromBill)
        m_pPaperPane->SetGroups(m_vecPaperGroups);
    else
        m_pBillPane->SetGroups(m_vecBillGroups);
}

// Sends a pairing made by hand. With nState 1 the page is released and reimbId keeps its default;
// otherwise the target must be an empty slot and nValue2 the id of one of the bill's invoices, or
// the drop is dismissed without a request.
void CDlgExpenseManageScanCheck::OnPaperDrop(const ListViewExDispInfo& info)
{
    ScanCheckInfo pairing;
    pairing.scanId = info.nValue1;
    pairing.manual = true;
    const bool release = info.nState == 1;  // dropped on the header of "未匹配发票"
    if (!release) {
        const bool onEmptySlot = info.nState == 0 && info.bSrcMatched && !info.bDstMatched;
        const auto record = std::find_if(m_bill.invoices.begin(), m_bill.invoices.end(),
                                         [&](const InvoiceInfo& invoice) { return invoice.invId == info.nValue2; });
        if (!onEmptySlot || record == m_bill.invoices.end()) {
            m_pBillPane->HighlightCard(info.nValue2);  // landed on no free row: nothing stays highlighted
            return;
        }
        pairing.reimbId = record->invId;
    }
    // The pairing is captured by value, so the request works on its own copy.
    const ServiceAnswer answer = RunWithoutFreezing<ServiceAnswer>([pairing] {
        ServiceAnswer result;
        result.code = theWebClient.UpdateInvoiceScan(pairing, result.msg);
        return result;
    });
    if (answer.code != 0) {
        ShowServiceFailure(answer);
        return;
    }
    // The panes still show the old pairing at this point; the refresh started here brings the new
    // state after half a second.
    SetTimer(kRefreshTimer, kAfterChangePeriodMs);
    // A release names no invoice, so the bill pane then selects none.
    m_pBillPane->SetSelectedCard(release ? -1 : info.nValue2);
}

// Deletes one page, unless it is still being recognised. A page that is no longer in m_vecScans is
// sent for deletion all the same, but no batch number is freed for it.
void CDlgExpenseManageScanCheck::OnPaperDeleteCard(const ListViewExDispInfo& info)
{
    const int scanId = info.nValue1;
    if (scanId < 0)
        return;
    const auto page = std::find_if(m_vecScans.begin(), m_vecScans.end(),
                                   [&](const ScanCheckInfo& scan) { return scan.scanId == scanId; });
    if (page != m_vecScans.end() && page->examineStateCode == kRecognising) {
        platform::ShowMessage(QStringLiteral("该票属于正在审核数据，不能进行删除操作！"), platform::MsgIconWarning);
        return;
    }
    // Copied before the request, so that nothing after it needs the iterator into m_vecScans.
    const QString batchNo = page != m_vecScans.end() ? page->batchNo : QString();
    const ServiceAnswer answer = RunWithoutFreezing<ServiceAnswer>([scanId] {
        ServiceAnswer result;
        result.code = theWebClient.DeleteScan(QString::number(scanId), result.msg, QString());
        return result;
    });
    if (answer.code != 0) {
        ShowServiceFailure(answer);
        return;
    }
    // The batch number is free again once its last page is gone.
    const auto sameBatch = [&](const QString& other) { return other.compare(batchNo, Qt::CaseInsensitive) == 0; };
    // This method does not take the deleted page out of m_vecScans, so it still counts itself: 1
    // means it was the last of its batch, while 2 means another page still holds the number.
    const auto pagesOfBatch = std::count_if(m_vecScans.begin(), m_vecScans.end(),
                                            [&](const ScanCheckInfo& scan) { return sameBatch(scan.batchNo); });
    if (!batchNo.isEmpty() && pagesOfBatch == 1)
        m_vecBatchNo.erase(std::remove_if(m_vecBatchNo.begin(), m_vecBatchNo.end(), sameBatch), m_vecBatchNo.end());
    ClearImage(false);
    SetTimer(kRefreshTimer, kAfterChangePeriodMs);
}

// Shares the path of the pane's own delete-all notification, so the same checks apply to both.
void CDlgExpenseManageScanCheck::OnBnClickedClear()
{
    OnPaperDeleteAll();
}

// All or nothing: a single page still being recognised refuses the whole deletion. With no scans
// at all it ends without a request.
void CDlgExpenseManageScanCheck::OnPaperDeleteAll()
{
    const bool recognising = std::any_of(m_vecScans.begin(), m_vecScans.end(),
                                         [](const ScanCheckInfo& scan) { return scan.examineStateCode == kRecognising; });
    if (recognising) {
        platform::ShowMessage(QStringLiteral("当前存在正在审核数据，不能进行删除操作！"), platform::MsgIconWarning);
        return;
    }
    QStringList ids;
    for (const ScanCheckInfo& scan : m_vecScans)
        ids << QString::number(scan.scanId);
    if (ids.isEmpty())
        return;
    // The ids travel as one comma-separated text, so scans 3, 5 and 9 become 3,5,9.
    const ServiceAnswer answer = RunWithoutFreezing<ServiceAnswer>([invIds = ids.join(QLatin1Char(',')),
                                                                    bid = QString::number(m_bill.bid)] {
        ServiceAnswer result;
        result.code = theWebClient.DeleteScan(invIds, result.msg, bid);
        return result;
    });
    if (answer.code != 0) {
        ShowServiceFailure(answer);
        return;
    }
    // With the pages of the bill deleted, no batch number is in use any more, so there is no need
    // to count per batch as for a single page.
    m_vecBatchNo.clear();
    ClearImage(false);
    SetTimer(kRefreshTimer, kAfterChangePeriodMs);
}

// Only starts the request; the picture reaches the viewer in OnImageReady. The angle is therefore
// stored per side first: an invoice turned by 90 keeps 90 if it has a path, and gets 0 if its face
// is drawn. The drawer must be tested before it is moved into the request.
void CDlgExpenseManageScanCheck::ShowImage(bool billSide, const QString& serverPath, int angle,
                                           ImageFetcher::Drawer drawWithoutPath)
{
    (billSide ? m_strBillServerPath : m_strPaperServerPath) = serverPath;
    // A face drawn from the fields stands upright.
    (billSide ? m_nBillAngle : m_nPaperAngle) = serverPath.isEmpty() && drawWithoutPath ? 0 : angle;
    // A newer request of the side supersedes the running one: only its picture is shown.
    (billSide ? m_billDownload : m_paperDownload)
        .Request(serverPath, ImageFetcher::NameRule::CutOfdPair, std::move(drawWithoutPath));
}

// The download is cancelled first, so that a picture still on its way does not fill the viewer
// again after it was emptied.
void CDlgExpenseManageScanCheck::ClearImage(bool billSide)
{
    (billSide ? m_billDownload : m_paperDownload).Cancel();
    (billSide ? m_strBillImagePath : m_strPaperImagePath).clear();
    (billSide ? m_pageBillImage : m_pagePaperImage)->SetImage(QString(), 0, 0, 0, 1.0);
    emit imageShown(billSide, QString());
}

// Takes over the result's path whether or not the fetch succeeded; success is recorded only in
// m_nDownloadResult.
void CDlgExpenseManageScanCheck::OnImageReady(bool billSide, const ImageFetcher::Result& result)
{
    m_nDownloadResult = result.ok ? 0 : -1;
    (billSide ? m_strBillImagePath : m_strPaperImagePath) = result.path;
    CPageBillInputShowImage* viewer = billSide ? m_pageBillImage : m_pagePaperImage;
    // The picture is set at offset 0, 0 and zoom 1.0, so the bill side must copy the paper
    // viewer's state afterwards, not before.
    viewer->SetImage(result.path, billSide ? m_nBillAngle : m_nPaperAngle, 0, 0, 1.0);
    if (billSide) {
        // Both pictures at the same zoom and offset.
        const ImageViewState paperView = m_pagePaperImage->GetViewState();
        m_pageBillImage->SetViewState(paperView.x, paperView.y, paperView.zoom);
    }
    // Comes after SetImage, so the result is given up only once the viewer has been handed its
    // path.
    ImageFetcher::Discard(result);
    emit imageShown(billSide, result.path);
}

// Writes offset and zoom to both viewers, whichever of them reported the change, so the sender
// need not be known.
void CDlgExpenseManageScanCheck::OnImageViewChanged(const ImageViewState& state)
{
    m_pageBillImage->SetViewState(state.x, state.y, state.zoom);
    m_pagePaperImage->SetViewState(state.x, state.y, state.zoom);
}
