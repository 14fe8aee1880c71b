#include "invoicemanage/InvoicePictureTabs.h"

#include "imaging/CPageBillInputShowImage.h"
#include "imaging/ImageFetcher.h"
#include "uikit/DetailDialogOperations.h"

#include <QTabWidget>

InvoicePictureTabs::InvoicePictureTabs(QTabWidget& tabs, CImageViewerPage& invoicePage, FailedPicture failed,
                                       std::function<void(const QString& caption)> shown)
    : m_tabs(tabs)
    , m_invoicePage(invoicePage)
    , m_failed(failed)
    , m_shown(std::move(shown))
{
}

// The pages' fetchers stop and wait for their workers as the pages go.
InvoicePictureTabs::~InvoicePictureTabs() = default;

void InvoicePictureTabs::ClearExtraTabs()
{
    for (const auto& [caption, page] : m_pages)
        m_pending.erase(caption);
    m_pages.clear();  // their tabs go with them
    while (m_tabs.count() > 2)
        m_tabs.removeTab(m_tabs.count() - 1);
}

CPageBillInputShowImage* InvoicePictureTabs::AddPage(const QString& caption, int index)
{
    auto page = std::make_unique<CPageBillInputShowImage>();
    CPageBillInputShowImage* raw = page.get();
    m_tabs.insertTab(index, raw, caption);
    m_pages[caption] = std::move(page);
    return raw;
}

void InvoicePictureTabs::FetchInto(CPageBillInputShowImage* page, const QString& caption, const QString& serverPath,
                                   bool ofdPair, int angle)
{
    auto* fetcher = new ImageFetcher(page);  // ends with its page
    QObject::connect(fetcher, &ImageFetcher::fetched, page, [this, page, caption, angle](quint64, const ImageFetcher::Result& result) {
        // A page behind another tab has not been laid out yet: it takes the shown page's place
        // first, so the picture is fitted and centred to the room it will be seen in.
        if (QWidget* shown = m_tabs.currentWidget(); shown && shown != page)
            page->setGeometry(shown->geometry());
        if (m_failed == FailedPicture::Empty)
            page->SetImage(result.ok ? result.path : QString(), angle, 0, 0, 1.0);
        else
            page->SetImage(result.path, result.ok ? angle : 0, 0, 0, 1.0);
        page->FitToWindow();
        ImageFetcher::Discard(result);
        m_pending.erase(caption);
        m_shown(caption);
    });
    m_pending.insert(caption);
    fetcher->Request(serverPath, ofdPair ? ImageFetcher::NameRule::CutOfdPair : ImageFetcher::NameRule::Whole);
}

void InvoicePictureTabs::CancelFetches()
{
    for (const auto& [caption, page] : m_pages)
        for (ImageFetcher* fetcher : page->findChildren<ImageFetcher*>())
            fetcher->Cancel();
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
        return &m_invoicePage;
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
    if (CPageBillInputShowImage* page = Page(caption))
        left ? page->RotateLeft() : page->RotateRight();
    return true;
}
