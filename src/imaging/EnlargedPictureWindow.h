#pragma once
// The picture of a viewer page, or a picture the program drew (an invoice's face), shown again in
// a window of its own, fitted to nearly the whole screen the page is on, where a page's small
// pane writes an invoice's text too small to read.
// The window ends with a click on its picture or Escape; the wheel and drags zoom and move the
// picture as on every viewer page. A picture taller or wider than the window (a taxi receipt's
// long face) is fitted whole into it, so both its ends are in view, where that still shows it
// larger than the pane it was clicked in did; else it stands across the window's width (its top
// in view), at least kLeastEnlargement times as wide as that pane showed it where the window is
// that wide. Where the picture is larger than the window, now or after a zoom, scroll bars beside
// it show how much lies out of view and bring it in. The window keeps its frame inside the
// screen's free area whenever the desktop gives it one.

#include <QDialog>
#include <QTimer>

class CImageViewerPage;
class CPageBillManageShowImage;
class QScrollBar;

class EnlargedPictureWindow : public QDialog {
    Q_OBJECT
public:
    // Shows a copy of the picture source shows now, turned as it is; deletes itself on closing.
    static EnlargedPictureWindow* Open(const CImageViewerPage& source);
    // Shows picture, upright, for the widget over which it was clicked; deletes itself on closing.
    static EnlargedPictureWindow* Open(const QImage& picture, const QWidget& over);

    CPageBillManageShowImage& Page() const { return *m_page; }
    // The bars that scroll a picture larger than the window: shown only while it is.
    QScrollBar& VerticalBar() const { return *m_vertical; }
    QScrollBar& HorizontalBar() const { return *m_horizontal; }

    // How much larger than its pane drew it the window shows a picture, where it can.
    static constexpr double kLeastEnlargement = 1.5;

protected:
    bool event(QEvent* event) override;

private:
    explicit EnlargedPictureWindow(const QWidget& over);
    // The least width of the enlarged picture of one a pane showed that wide.
    static int LargerThanShown(int shownWidth);
    // Shows the window, its frame inside the room planned for it.
    static EnlargedPictureWindow* Place(EnlargedPictureWindow* window);
    // Moves and sizes the window so that its frame, as the desktop drew it, fills the room
    // planned for it: a desktop adds its frame only after the window is shown, round the
    // window's area, and a window of the room's size would then reach past the screen's edge.
    void KeepFrameInRoom();
    // The bars follow where the page shows its picture: each shows while the picture runs past the
    // page that way, and goes once it fits with the bar's room to spare (so a bar that narrows
    // the page, which fits the picture smaller, does not come and go).
    void FollowPicture();

    CPageBillManageShowImage* m_page;
    QScrollBar* m_vertical;
    QScrollBar* m_horizontal;
    QRect m_outer;  // where the window stands on the screen, its frame included
    // Looks again at the frame for a while after the window is shown: a desktop tells its frame's
    // size in a property of its own, which no widget event follows.
    QTimer m_frameWatch;
    int m_frameLooks = 0;
    int m_corrections = 0;
};
