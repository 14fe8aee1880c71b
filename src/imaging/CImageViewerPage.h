#pragma once
// A page showing one scanned image on white, fitted to the page, with zoom, dragging, the
// wheel and quarter turns, framed by three one-pixel raised rings. The hosting dialog places
// the page and drives it from its own buttons.

#include "imaging/ImageFetcher.h"

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class CRawImage;

class CImageViewerPage : public QWidget {
    Q_OBJECT
public:
    ~CImageViewerPage() override;

    void FitToWindow();
    void ZoomIn();
    void ZoomOut();
    void RotateLeft();
    void RotateRight();
    void Rotate180();
    void ResetView();

    double GetZoom() const { return m_zoom; }
    double GetFitScale() const { return m_fitScale; }
    QPoint GetOffset() const { return m_offset; }
    // Where the picture is shown, in page coordinates (inside the border, if any).
    QRect GetImageRect() const { return m_imageRect; }
    // Moves the picture to offset as a drag does: a picture larger than the page still covers it,
    // a smaller one stays inside.
    void MoveTo(QPoint offset) { SetOffset(offset); }
    bool IsDragging() const { return m_dragging; }
    const CRawImage* GetImage() const { return m_image.get(); }
    // The page's drawing area: the whole page less its border.
    QRect ClientRect() const;

    // Says in place of the picture, fitted, that the file named name cannot be shown (a file
    // that is damaged or no picture at all): the file arrived, so the download-failed picture
    // would say what did not happen, and a message box would ask the user for a click unasked.
    // The words call a document (a PDF or OFD file, by name's ending or by document) a 文件, a
    // picture a 图片.
    void ShowUndecodable(const QString& name, bool document = false);
    // The words shown.
    static QString UndecodableText(const QString& name, bool document = false);
    // The same for a PDF page that asks for more drawing than any page may.
    void ShowTooComplex(const QString& name, bool document = false);
    static QString TooComplexText(const QString& name, bool document = false);
    // The same for a page larger than any picture the program draws.
    void ShowTooLarge(const QString& name, bool document = false);
    static QString TooLargeText(const QString& name, bool document = false);
    // The same for a page whose drawing failed without a word of the page (its helper crashed,
    // was killed from outside, or the machine starved it).
    void ShowNotDrawn(const QString& name, bool document = false);
    static QString NotDrawnText(const QString& name, bool document = false);
    // Says in place of the picture why the file named name did not come from the service (the
    // result is unanswered or refused) and that a click asks for it again: a click on the words
    // then emits againAsked() instead of enlarging, until another picture shows. Any other failure
    // of the result (a page too complex, too large, not drawn, a file undecodable) shows as its
    // Show… says. False when the result names no reason: the caller shows what it shows then.
    bool ShowFetchFailure(const ImageFetcher::Result& result, const QString& name, bool document = false);
    // The words shown for a file that did not come (unanswered or refused); empty for any other result.
    static QString NotFetchedText(const ImageFetcher::Result& result, const QString& name, bool document = false);
    // The words ShowFetchFailure shows for the result; empty where it shows none.
    static QString FetchFailureText(const ImageFetcher::Result& result, const QString& name, bool document = false);
    // The page shows why a file did not come, and a click asks for it again.
    bool AsksAgainOnClick() const { return m_asksAgainOnClick; }
    // The words for a whole picture that the memory left was too short to decode.
    static QString OutOfMemoryText(const QString& name);
    // Whether a file of that name is a document (PDF or OFD) rather than a picture.
    static bool IsDocumentName(const QString& name);
    // The picture that says text in place of a picture that cannot be shown.
    static QImage CannotShowPicture(const QString& text);
    // Shows a picture the program drew (a face, the words above), upright, fitted to the page.
    void ShowPicture(const QImage& picture);
    // With on, a click on the picture (pressed and released without moving it) opens it fitted to
    // nearly the whole screen (EnlargedPictureWindow), for a page too small to read it in.
    void SetEnlargesOnClick(bool on);
    // The picture as fitted stands at least this wide where the page's width allows (0: fitted
    // whole): a window that shows a picture larger than another pane did shows a tall picture
    // (a taxi receipt) across its width, its top in view, rather than whole and smaller. A picture
    // that says why there is none (the download-failed picture, the words of CannotShowPicture)
    // is always fitted whole: cut, it says half of it.
    void SetLeastFittedWidth(int width);
    // The tip of a picture that enlarges on a click.
    static QString EnlargesOnClickTip();
    // Empties the page: white, no picture.
    void ClearPicture();
    // Shows a copy of the picture other shows, as it is turned, fitted to this page.
    void ShowPictureOf(const CImageViewerPage& other);
    // While busy, the page shows a turning sign over its middle: its picture is on its way.
    void ShowBusy(bool busy);
    bool IsShowingBusy() const { return m_busyTurn.isActive(); }
    // Shows the busy sign after half a second unless ShowBusy(false) came first.
    void ShowBusySoon();

signals:
    // The picture was clicked: pressed and released without a drag.
    void clicked();
    // Where the picture is shown changed (a fit, a zoom, a drag, a turn, a new picture).
    void imageRectChanged();
    // The words of a file that did not come were clicked: its owner fetches it again.
    void againAsked();

protected:
    // outerRingShade: the grey of the outer ring's right and bottom edges; border: a thin
    // dark frame around the page, in pixels.
    CImageViewerPage(QWidget* parent, int outerRingShade, int border);

    // Loads the file, ends any drag and takes the picture's size; false when a file was named
    // and could not be decoded (the picture is then empty). An empty path empties the page.
    bool LoadImage(const QString& path);
    // The same, except that a file that cannot be decoded shows as ShowUndecodable shows it,
    // named by shownName or else by the file's own name, and a whole picture that could not be
    // decoded (the memory ran out) shows OutOfMemoryText. False in those cases.
    bool LoadImageOrShowFailure(const QString& path, const QString& shownName);
    // Turns by the stored angle: 90 a quarter turn left, 180 a half turn, 270 right; other
    // values only repaint.
    void TurnByAngle(int angle);
    void SetZoom(double zoom) { m_zoom = zoom; }
    // Moves the picture and keeps it within the page's rule; repaints.
    void SetOffset(QPoint offset);
    void EndDrag() { m_dragging = false; }
    bool HasPicture() const;

    // Told after every drag step and every wheel event that met a picture.
    virtual void ViewMoved() {}
    // Told after a new size fitted the picture again (see resizeEvent).
    virtual void FittedAgain() {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize DisplayedSize() const;
    // Keeps the offset within the page: a larger picture covers it, a smaller one stays inside.
    void ClampOffset();
    void UpdateImageRect();
    void ResetZoomAndOffset();
    void TurnQuarter(int mode);
    QPoint ClientPosition(const QPointF& widgetPosition) const;
    void DrawPicture(QPainter& painter) const;
    // While the wheel turns: the smallest pyramid level at least as large as the picture is
    // shown, drawn with a fast transform; false when the picture is shown larger than that.
    bool DrawWhileTurning(QPainter& painter, QSize device) const;
    // Halved reductions of the picture, built with the first smooth reduction after a load.
    void BuildPyramid() const;
    void DrawRings(QPainter& painter) const;
    void DrawBusySign(QPainter& painter, QSize area) const;
    // Shows CannotShowPicture of text, fitted whole.
    void ShowRefused(const QString& text);
    // The picture shown no longer says that its file did not come: a click acts as before.
    void EndAskingAgain();
    // Shows a drawn picture, upright, fitted; saysWhyNone as for m_saysWhyNone.
    void ShowDrawnPicture(const QImage& picture, bool saysWhyNone);

    std::unique_ptr<CRawImage> m_image;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    double m_fitScale = 1.0;
    double m_zoom = 1.0;
    QPoint m_offset;
    QRect m_imageRect;
    // Where the last fit placed the picture, and for which drawing area: a page resized while its
    // picture still stands as fitted (the user neither zoomed nor moved it) fits it again, so a
    // picture that arrived before its page was laid out is not left small in a corner.
    QPoint m_fittedOffset;
    QSize m_fittedClient;
    int m_leastFittedWidth = 0;
    bool m_saysWhyNone = false;  // the picture says why there is none: fitted whole
    bool m_asksAgainOnClick = false;  // the picture says that its file did not come: a click asks again
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_offsetAtDragStart;
    QPoint m_pressedAt;  // where the left button went down, in widget coordinates
    bool m_pressed = false;
    bool m_enlargesOnClick = false;
    int m_outerRingShade;
    int m_border;

    // The reduced picture of the current image at the current displayed size, so a drag
    // repaints without reducing the scan again.
    quint64 m_imageGeneration = 0;
    mutable QImage m_reducedCache;
    mutable quint64 m_reducedGeneration = 0;
    mutable std::vector<QImage> m_pyramid;  // half, quarter, … of the picture, down to a page
    mutable quint64 m_pyramidGeneration = 0;
    // Runs while the wheel turns; when it rests the smooth reduction follows.
    QTimer m_wheelRest;
    QTimer m_busyTurn;  // active while the busy sign shows: turns it
    int m_busyAngle = 0;
    QTimer m_busySoon;  // active from ShowBusySoon until the busy sign shows
};
