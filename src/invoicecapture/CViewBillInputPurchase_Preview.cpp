// The selected invoice of the purchase page: its check results in 自动审核结果, its scanned
// picture fetched in the background for 原始图片 and its face drawn from its fields on 虚拟图片.
#include "invoicecapture/CViewBillInputPurchase.h"

#include "imaging/CPageBillInputShowImage.h"
#include "invoiceface/CPageBillInputShowVirtualImage.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/CellHeightFont.h"
#include "uikit/CheckResultPanel.h"
#include "uikit/FontSetup.h"

#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

namespace {

const QString kImageTabText = QStringLiteral("原始图片");
constexpr int kManualEntry = 4;

}  // namespace

void CViewBillInputPurchase::ShowCheckResults(std::vector<CheckInfo> checks)
{
    m_checkPanel->Show(checks, m_curInvoice.linkInfo, true);
    m_shownChecks = std::move(checks);
    // The reason is written in the buttons' font size.
    QFont reasonFont = uikit::FontByCellHeight(QStringLiteral("宋体"), m_checkPanel->RowHeight() / 2);
    if (QFontInfo(reasonFont).pixelSize() < uikit::ProgramTextPixelSize())
        reasonFont.setPixelSize(uikit::ProgramTextPixelSize());
    m_staticResultText->setFont(reasonFont);
    // The picture tabs start under the strip, which grows where its rows need more than their share.
    QRect tabs = m_tab->geometry();
    tabs.setTop(m_groupResults->geometry().bottom() + 1 + 10);
    m_tab->setGeometry(tabs);
}

void CViewBillInputPurchase::ClearPictures(bool withResultText)
{
    if (!m_pageImage || !m_pageVirtual)
        return;
    m_pageImage->SetImage(QString(), m_curInvoice.angle, 0, 0, 1.0);
    m_pageVirtual->SetInvoiceInfo(InvoiceInfo());
    if (withResultText)
        m_staticResultText->clear();
}

void CViewBillInputPurchase::OnLvnItemchangedList(int row)
{
    if (row < 0 || row >= int(PageInvoices().size()))
        return;
    m_curInvoice = PageInvoices()[size_t(row)];
    ShowCheckResults(m_curInvoice.linkInfo);
    StartPreview();
}

void CViewBillInputPurchase::StartPreview()
{
    // The picture up is the previous invoice's: it goes at once, and the page shows its busy sign
    // while the chosen one is long on its way. The face is drawn from the chosen one's fields.
    if (m_pageImage && m_pageVirtual) {
        m_pageImage->ClearPicture();
        m_pageVirtual->SetInvoiceInfo(m_curInvoice);
        if (!m_previewBusyDelay->isActive() && !m_pageImage->IsShowingBusy())
            m_previewBusyDelay->start();
    }
    // Each request stops the one before; only the newest one's picture is shown.
    m_previewRequest = m_previewFetcher->Request(m_curInvoice.imgPath, ImageFetcher::NameRule::CutOfdPair);
}

void CViewBillInputPurchase::OnPreviewReady(const ImageFetcher::Result& result)
{
    m_previewBusyDelay->stop();
    if (m_pageImage)
        m_pageImage->ShowBusy(false);
    m_nDownloadResult = result.ok ? 0 : 1;
    m_strImagePath = result.path;
    if (!m_pageImage || !m_pageVirtual) {
        ImageFetcher::Discard(result);
        return;
    }
    if (m_bVirtualTab || m_curInvoice.collectionTypeCode == kManualEntry || m_curInvoice.imgPath.isEmpty()) {
        m_tab->setCurrentWidget(m_pageVirtual);
        m_bVirtualTab = true;
    } else {
        m_tab->setCurrentWidget(m_pageImage);
        m_bVirtualTab = false;
    }
    // A picture that did not come says why in its place; a click on the words asks again.
    m_pageImage->ShowFetched(result, m_curInvoice.imgPath, m_curInvoice.angle);
    m_pageVirtual->SetInvoiceInfo(m_curInvoice);
    // The page holds the picture now; the fetched file is not needed any more.
    ImageFetcher::Discard(result);
}

void CViewBillInputPurchase::OnTcnSelchangeTab(int index)
{
    m_bVirtualTab = m_tab->tabText(index).left(32) != kImageTabText;
}

bool CViewBillInputPurchase::eventFilter(QObject* watched, QEvent* event)
{
    // The row selected when the list lost the focus stays marked like a selection.
    if (watched == m_listInvoice) {
        if (event->type() == QEvent::FocusOut) {
            m_nLastFocusRow = m_listInvoice->GetSelectedItem();
            m_listInvoice->SetDropHighlight(m_nLastFocusRow);
        } else if (event->type() == QEvent::FocusIn) {
            m_listInvoice->SetDropHighlight(-1);
        }
    }
    return QWidget::eventFilter(watched, event);
}
