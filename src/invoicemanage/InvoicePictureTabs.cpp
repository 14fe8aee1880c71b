#include "invoicemanage/InvoicePictureTabs.h"

#include "imaging/CPageBillInputShowImage.h"
#include "imaging/ImageFetcher.h"
#include "uikit/DetailDialogOperations.h"

#include <QTabWidget>

InvoicePictureTabs::InvoicePictureTabs(QTabWidget& tabs, PicturePane& invoicePane, FailedPicture failed,
                                       std::function<void(const QString& caption, bool ok)> shown)
    : m_tabs(tabs)
    , m_invoicePane(invoicePane)
    , m_failed(failed)
    , m_shown(std::move(shown))
{
    QObject::connect(&m_invoicePane, &PicturePane::shown, &m_invoicePane, [this](bool ok) {
        m_pending.erase(kImageTab);
        m_shown(kImageTab, ok);
    });
}

// The pages' fetchers stop and wait for their workers as the pages go.
InvoicePictureTabs::~InvoicePictureTabs() = default;

void InvoicePictureTabs::FetchInvoicePicture(const QString& serverPath, int angle)
{
    if (serverPath.isEmpty()) {
        m_pending.erase(kImageTab);
        m_invoicePane.ShowNothing(PicturePane::Failed::FailurePicture);
        return;
    }
    m_pending.insert(kImageTab);
    m_invoicePane.Fetch(serverPath, ImageFetcher::NameRule::CutOfdPair, angle, PicturePane::Failed::FailurePicture);
}

void InvoicePictureTabs::TurnInvoicePicture(bool left, int angle)
{
    m_invoicePane.Turn(left);
    m_invoicePane.SetPendingAngle(angle);
}

void InvoicePictureTabs::ClearExtraTabs()
{
    for (const auto& [caption, page] : m_pages)
        m_pending.erase(caption);
    m_panes.clear();
    m_pages.clear();  // their tabs and panes go with them
    while (m_tabs.count() > 2)
        m_tabs.removeTab(m_tabs.count() - 1);
}

CPageBillInputShowImage* InvoicePictureTabs::AddPage(const QString& caption, int index)
{
    auto page = std::make_unique<CPageBillInputShowImage>();
    CPageBillInputShowImage* raw = page.get();
    m_tabs.insertTab(index, raw, caption);
    auto* pane = new PicturePane(*raw);
    QObject::connect(pane, &PicturePane::arriving, pane, [this, raw] {
        // A page behind another tab has not been laid out yet: it takes the shown page's place
        // first, so the picture is fitted and centred to the room it will be seen in.
        if (QWidget* shown = m_tabs.currentWidget(); shown && shown != raw)
            raw->setGeometry(shown->geometry());
    });
    QObject::connect(pane, &PicturePane::shown, pane, [this, caption](bool ok) {
        m_pending.erase(caption);
        m_shown(caption, ok);
    });
    m_panes[caption] = pane;
    m_pages[caption] = std::move(page);
    return raw;
}

void InvoicePictureTabs::FetchInto(CPageBillInputShowImage* page, const QString& caption, const QString& serverPath,
                                   bool ofdPair, int angle)
{
    const auto pane = m_panes.find(caption);
    if (pane == m_panes.end() || &pane->second->Page() != page)
        return;
    m_pending.insert(caption);
    pane->second->Fetch(serverPath, ofdPair ? ImageFetcher::NameRule::CutOfdPair : ImageFetcher::NameRule::Whole, angle,
                        m_failed);
}

void InvoicePictureTabs::CancelFetches()
{
    m_invoicePane.Cancel();
    for (const auto& [caption, pane] : m_panes)
        pane->Cancel();
    m_pending.clear();
}

CPageBillInputShowImage* InvoicePictureTabs::Page(const QString& caption) const
{
    const auto page = m_pages.find(caption);
    return page == m_pages.end() ? nullptr : page->second.get();
}

QString InvoicePictureTabs::SelectedCaption() const
{
    QString caption;
    DetailDialogOperations::GetCurTabText(m_tabs, caption);
    return caption;
}

CImageViewerPage* InvoicePictureTabs::SelectedPicturePage() const
{
    const QString caption = SelectedCaption();
    if (caption == kImageTab)
        return &m_invoicePane.Page();
    return Page(caption);
}

void InvoicePictureTabs::ZoomIn() const
{
    if (CImageViewerPage* page = SelectedPicturePage())
        page->ZoomIn();
}

void InvoicePictureTabs::ZoomOut() const
{
    if (CImageViewerPage* page = SelectedPicturePage())
        page->ZoomOut();
}

void InvoicePictureTabs::ResetView() const
{
    if (CImageViewerPage* page = SelectedPicturePage())
        page->ResetView();
}

bool InvoicePictureTabs::TurnSelectedPage(bool left) const
{
    const QString caption = SelectedCaption();
    if (caption == kImageTab)
        return false;
    if (const auto pane = m_panes.find(caption); pane != m_panes.end())
        pane->second->Turn(left);
    return true;
}
