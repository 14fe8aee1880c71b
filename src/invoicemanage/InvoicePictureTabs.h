#pragma once
// The picture tabs of the invoice dialogs: the invoice's own picture ("原始图片", tab 0) and its
// face drawn from its fields ("虚拟图片", tab 1) stay; after them come the pictures of the
// invoice's verification voucher ("查验凭证") and attachments ("附件1", "附件2" …), each fetched
// into a viewer page fed by a picture feed of its own. Zoom, reset and the turns of a voucher or attachment act on the
// picture of the selected tab; the turn of the invoice's own picture is the dialog's, as the
// service keeps it. The fetches under way are counted by caption, the dialog's own included.

#include "imaging/PictureFeed.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <set>

class CImageViewerPage;
class CPageBillInputShowImage;
class InvoiceFaceWidget;
class QTabWidget;

class InvoicePictureTabs {
public:
    static inline const QString kImageTab = QStringLiteral("原始图片");
    static inline const QString kFaceTab = QStringLiteral("虚拟图片");
    static inline const QString kVoucherTab = QStringLiteral("查验凭证");

    // What a voucher or attachment page shows when its picture could not be had.
    using FailedPicture = PictureFeed::Failed;

    // tabs holds the invoice's own page (tab 0), fed by invoiceFeed, and the face (tab 1); shown
    // runs once a fetched picture reached its page (ok false: the fetch failed).
    InvoicePictureTabs(QTabWidget& tabs, PictureFeed& invoiceFeed, FailedPicture failed,
                       std::function<void(const QString& caption, bool ok)> shown);
    ~InvoicePictureTabs();
    InvoicePictureTabs(const InvoicePictureTabs&) = delete;
    InvoicePictureTabs& operator=(const InvoicePictureTabs&) = delete;

    // From now on a click on any picture of the tabs, the face's included, shows it fitted to
    // nearly the whole screen (EnlargedPictureWindow): beside the fields a dialog's pane writes
    // an invoice's text too small to read on a laptop.
    void EnlargeOnClick(InvoiceFaceWidget& face);

    // Fetches the invoice's own picture into tab 0, turned by angle. A picture that cannot be
    // had shows the failure picture; for an empty path at once, and shown does not run, unless
    // a drawer is given: an invoice without a picture of its own then shows what it draws.
    // knownName: the name the user added the file under, by which a file that cannot be shown
    // is named (else by the service's name).
    void FetchInvoicePicture(const QString& serverPath, int angle, ImageFetcher::Drawer drawWithoutPath = {},
                             const QString& knownName = {});
    // A quarter turn of the invoice's own picture, whose stored angle is now angle.
    void TurnInvoicePicture(bool left, int angle);

    // Drops the voucher and attachment pages with their fetches, and every tab after the first
    // two.
    void ClearExtraTabs();
    // A voucher or attachment page under that caption, inserted as tab index.
    CPageBillInputShowImage* AddPage(const QString& caption, int index);
    // Fetches the picture of serverPath into the page, turned by angle once it arrived; knownName
    // as above.
    void FetchInto(CPageBillInputShowImage* page, const QString& caption, const QString& serverPath, bool ofdPair,
                   int angle, const QString& knownName = {});
    CPageBillInputShowImage* Page(const QString& caption) const;

    // The caption of the selected tab; empty when none is selected.
    QString SelectedCaption() const;
    // The picture page of the selected tab: the invoice's own or a voucher or attachment page;
    // nullptr for the face and other tabs.
    CImageViewerPage* SelectedPicturePage() const;
    void ZoomIn() const;
    void ZoomOut() const;
    void ResetView() const;
    // Turns the selected voucher or attachment page a quarter. False, and nothing turned, when the
    // selected tab is the invoice's own picture.
    bool TurnSelectedPage(bool left) const;

    // Cancels every fetch, the invoice's own included, and forgets every pending one.
    void CancelFetches();

    int Pending() const { return int(m_pending.size()); }

private:
    QTabWidget& m_tabs;
    PictureFeed& m_invoiceFeed;
    FailedPicture m_failed;
    std::function<void(const QString&, bool)> m_shown;
    std::set<QString> m_pending;  // captions whose picture is on its way
    std::map<QString, std::unique_ptr<CPageBillInputShowImage>> m_pages;
    std::map<QString, PictureFeed*> m_feeds;  // children of their pages
    bool m_enlargesOnClick = false;
};
