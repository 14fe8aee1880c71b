#pragma once
// The image viewer of the bill, correction, attachment, detail and review dialogs. Besides the
// common page it keeps the offset where the picture was placed (its origin), reports every drag
// step and wheel event as a view state relative to that origin, and takes a view state, so two
// viewers can be kept in step. It keeps Return, Enter and Escape from its host dialog.

#include "imaging/CImageViewerPage.h"
#include "imaging/ImageViewState.h"

class CPageBillInputShowImage : public CImageViewerPage {
    Q_OBJECT
public:
    explicit CPageBillInputShowImage(QWidget* parent = nullptr);

    // Loads the file (an empty path leaves the page white), sets the zoom, fits, turns by angle
    // (90 left, 180 half, 270 right; the quarter turns reset the zoom to 1.0) and takes the
    // resulting offset as the origin. A file that cannot be decoded shows, unturned, the words
    // that it cannot be shown, naming it by shownName (else by the file's name). False in that
    // case.
    bool SetImage(const QString& path, int angle, int x, int y, double zoom, const QString& shownName = {});
    // Shows a fetched picture as SetImage does (zoom 1.0, turned by angle), or in its place why it
    // could not be had (ShowFetchFailure), naming it by shownName, else by the server's file name;
    // a failure that gives no reason shows the result's failure picture. False unless the picture shows.
    bool ShowFetched(const ImageFetcher::Result& result, const QString& serverPath, int angle, const QString& shownName = {});
    // The page was given a new size: the picture is fitted to it again at its zoom, centred, and
    // that place becomes the origin. Nothing without a picture.
    void FitToPage();
    void GetViewState(QPoint& offset, double& zoom) const;
    ImageViewState GetViewState() const;
    void SetViewState(int x, int y, double zoom);
    QPoint GetOrigin() const { return m_origin; }

signals:
    // Sent synchronously after every drag step and every wheel event that met a picture.
    void imageViewChanged(CPageBillInputShowImage* page, const ImageViewState& state);

protected:
    void ViewMoved() override;
    void FittedAgain() override { m_origin = GetOffset(); }
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPoint m_origin;
};
