#pragma once
// Feeds one viewer page with pictures from the service: the picture of a server name is fetched
// off the GUI thread and shown at the page's fit, turned by its stored angle; only the newest
// fetch is shown. Zoom, reset and the quarter turns act on the page. The invoice dialogs show
// every picture of an invoice through one of these, whether in a tab or in a viewer of its own.

#include "imaging/ImageFetcher.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CImageViewerPage;
class CPageBillInputShowImage;
class CPageBillManageShowImage;

class PictureFeed : public QObject {
    Q_OBJECT
public:
    // What the page shows when there is no picture to be had.
    enum class Failed { Empty, FailurePicture };

    // A child of page: it ends with the page, and its fetch with it.
    explicit PictureFeed(CPageBillInputShowImage& page);
    explicit PictureFeed(CPageBillManageShowImage& page);

    CImageViewerPage& Page() const { return m_page; }

    // Fetches the picture of serverPath and shows it turned by angle; when the fetch fails, or
    // serverPath is empty (shown at once), the page shows what failed says. An empty serverPath
    // with a drawer shows what the drawer draws, upright (an invoice without a picture of its
    // own shows its face). A fetched picture or PDF page that cannot be decoded shows, in place,
    // the words that the file cannot be shown, whatever failed says, naming it by knownName (the
    // name the user gave the file, where the record keeps one), else by the server's file name.
    // shown() follows. A fetch that takes longer than about half a second shows the page's busy
    // sign until its picture or failure is shown; the picture shown before goes at once.
    // A file the service did not give says why in place; a click on those words fetches it again,
    // and a fetch the service did not answer is asked again by itself until its picture comes.
    void Fetch(const QString& serverPath, ImageFetcher::NameRule rule, int angle, Failed failed,
               ImageFetcher::Drawer drawWithoutPath = {}, const QString& knownName = {});
    // The angle the picture on its way takes when it arrives (a turn while it was fetched).
    void SetPendingAngle(int angle) { m_angle = angle; }
    // Stops the fetch on its way; nothing is shown for it.
    void Cancel();
    // Stops the fetch on its way and shows what failed says at once, without shown().
    void ShowNothing(Failed failed);
    bool IsFetching() const { return m_fetching; }
    // The words the page shows for the last fetch's failure; empty while none shows.
    QString FailureWords() const { return m_failureWords; }

    void ZoomIn() const;
    void ZoomOut() const;
    void ResetView() const;
    // A quarter turn of the picture shown, to the left or the right.
    void Turn(bool left) const;

signals:
    // The fetched picture is about to be drawn: the page may still be placed first.
    void arriving();
    // The picture asked for reached the page (ok), or the page shows the failure (not ok).
    void shown(bool ok);

private:
    // Loads a picture file into the page, at zoom 1.0 and turned by an angle; a file that cannot
    // be decoded is named by name in the page's message. False in that case.
    using Loader = std::function<bool(const QString& path, int angle, const QString& name)>;
    PictureFeed(CImageViewerPage& page, Loader load);
    void Show(const ImageFetcher::Result& result);
    void EndBusy();
    bool Draw(const QString& path, int angle);

    // Fetches again what the last Fetch asked for.
    void FetchAgain();

    CImageViewerPage& m_page;
    Loader m_load;
    ImageFetcher* m_fetcher;
    // What the last Fetch asked for, for a fetch asked again.
    struct Asked {
        QString serverPath;
        ImageFetcher::NameRule rule = ImageFetcher::NameRule::CutOfdPair;
        ImageFetcher::Drawer drawWithoutPath;
        QString knownName;
    } m_asked;
    QString m_failureWords;
    int m_angle = 0;
    Failed m_failed = Failed::Empty;
    QString m_shownName;  // the file of the fetch on its way, as the user knows it
    bool m_document = false;  // that file is a PDF or OFD file, not a picture
    bool m_fetching = false;
    QTimer m_busyDelay;  // a fetch still on its way when it fires shows the page's busy sign
};
