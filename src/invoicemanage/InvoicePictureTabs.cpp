/*
 * Fills the tabs of an invoice's detail view with pictures: the invoice's own, through a feed
 * handed in, and extra pages made here, each with its own feed and found by its tab caption. A
 * fetch marks its caption as pending, and the feed's shown signal clears the mark and then calls
 * the callback given at construction. Zooming and turning act on whichever tab is selected.
 */
#include "invoicemanage/InvoicePictureTabs.h"

#include "imaging/CPageBillInputShowImage.h"
#include "imaging/EnlargedPictureWindow.h"
#include "imaging/ImageFetcher.h"
#include "invoiceface/InvoiceFaceWidget.h"
#include "uikit/DetailDialogOperations.h"

#include <QTabWidget>

InvoicePictureTabs::InvoicePictureTabs(QTabWidget& tabs, PictureFeed& invoiceFeed, FailedPicture failed,
                                       std::function<void(const QString& caption, bool ok)> shown)
    : m_tabs(tabs)
    , m_invoiceFeed(invoiceFeed)
    , m_failed(failed)
    , m_shown(std::move(shown))
{
    // The mark goes before the callback runs, so the callback already finds this picture no longer
    // pending.
    QObject::connect(&m_invoiceFeed, &PictureFeed::shown, &m_invoiceFeed, [this](bool ok) {
        m_pending.erase(kImageTab);
        m_shown(kImageTab, ok);
    });
}

// The pages' fetchers stop and wait for their workers as the pages go.
InvoicePictureTabs::~InvoicePictureTabs() = default;

void InvoicePictureTabs::EnlargeOnClick(InvoiceFaceWidget& face)
{
    // A second call would connect the click again and open two windows for one click.
    if (m_enlargesOnClick)
        return;
    // AddPage reads this flag too, so pages added later follow the same setting.
    m_enlargesOnClick = true;
    m_invoiceFeed.Page().SetEnlargesOnClick(true);
    for (const auto& [caption, page] : m_pages)
        page->SetEnlargesOnClick(true);
    face.setToolTip(CImageViewerPage::EnlargesOnClickTip());
    QObject::connect(&face, &InvoiceFaceWidget::clicked, &face,
                     [&face] { EnlargedPictureWindow::Open(face.PaperPicture(), face); });
}

void InvoicePictureTabs::FetchInvoicePicture(const QString& serverPath, int angle, ImageFetcher::Drawer drawWithoutPath,
                                             const QString& knownName)
{
    // An empty path is still fetched when a drawer is given. With neither, the mark of an earlier
    // fetch is dropped too, so the tab does not stay pending.
    if (serverPath.isEmpty() && !drawWithoutPath) {
        m_pending.erase(kImageTab);
        m_invoiceFeed.ShowNothing(PictureFeed::Failed::FailurePicture);
        return;
    }
    m_pending.insert(kImageTab);
    m_invoiceFeed.Fetch(serverPath, ImageFetcher::NameRule::CutOfdPair, angle, PictureFeed::Failed::FailurePicture,
                        std::move(drawWithoutPath), knownName);
}

void InvoicePictureTabs::TurnInvoicePicture(bool left, int angle)
{
    m_invoiceFeed.Turn(left);
    m_invoiceFeed.SetPendingAngle(angle);
}

void InvoicePictureTabs::ClearExtraTabs()
{
    for (const auto& [caption, page] : m_pages)
        m_pending.erase(caption);
    // The feeds go with their pages, so the raw pointers are dropped first and none is left
    // dangling.
    m_feeds.clear();
    m_pages.clear();  // their tabs and feeds go with them
    // removeTab deletes no widget; the first two tabs stay.
    while (m_tabs.count() > 2)
        m_tabs.removeTab(m_tabs.count() - 1);
}

CPageBillInputShowImage* InvoicePictureTabs::AddPage(const QString& caption, int index)
{
    auto page = std::make_unique<CPageBillInputShowImage>();
    CPageBillInputShowImage* raw = page.get();
    raw->SetEnlargesOnClick(m_enlargesOnClick);
    // The tab widget becomes the page's parent, but m_pages keeps ownership; destroying the page
    // also takes its tab away.
    m_tabs.insertTab(index, raw, caption);
    auto* feed = new PictureFeed(*raw);
    QObject::connect(feed, &PictureFeed::arriving, feed, [this, raw] {
        // A page behind another tab has not been laid out yet: it takes the shown page's place
        // first, so the picture is fitted and centred to the room it will be seen in.
        if (QWidget* shown = m_tabs.currentWidget(); shown && shown != raw)
            raw->setGeometry(shown->geometry());
    });
    QObject::connect(feed, &PictureFeed::shown, feed, [this, caption](bool ok) {
        m_pending.erase(caption);
        m_shown(caption, ok);
    });
    m_feeds[caption] = feed;
    // With a caption already in use, this destroys the earlier page, whose feed was replaced just
    // above.
    m_pages[caption] = std::move(page);
    return raw;
}

void InvoicePictureTabs::FetchInto(CPageBillInputShowImage* page, const QString& caption, const QString& serverPath,
                                   bool ofdPair, int angle, const QString& knownName)
{
    // Only addresses are compared, so a page pointer kept from before ClearExtraTabs is ignored
    // without being dereferenced.
    const auto feed = m_feeds.find(caption);
    if (feed == m_feeds.end() || &feed->second->Page() != page)
        return;
    m_pending.insert(caption);
    feed->second->Fetch(serverPath, ofdPair ? ImageFetcher::NameRule::CutOfdPair : ImageFetcher::NameRule::Whole, angle,
                        m_failed, {}, knownName);
}

void InvoicePictureTabs::CancelFetches()
{
    m_invoiceFeed.Cancel();
    for (const auto& [caption, feed] : m_feeds)
        feed->Cancel();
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

// Null when the selected caption belongs to neither the invoice picture nor an extra page; the
// zoom methods then do nothing.
CImageViewerPage* InvoicePictureTabs::SelectedPicturePage() const
{
    const QString caption = SelectedCaption();
    if (caption == kImageTab)
        return &m_invoiceFeed.Page();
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

// False means the invoice picture is selected and was not turned here; it turns through
// TurnInvoicePicture, which also needs an angle. Other tabs give true, even one without a feed,
// where nothing turns.
bool InvoicePictureTabs::TurnSelectedPage(bool left) const
{
    const QString caption = SelectedCaption();
    if (caption == kImageTab)
        return false;
    if (const auto feed = m_feeds.find(caption); feed != m_feeds.end())
        feed->second->Turn(left);
    return true;
}
