#pragma once
// The picture of a viewer page, or a picture the program drew (an invoice's face), shown again in
// a window of its own, fitted to nearly the whole screen the page is on, where a page's small
// pane writes an invoice's text too small to read.
// The window ends with a click on its picture or Escape; the wheel and drags zoom and move the
// picture as on every viewer page.

#include <QDialog>

class CImageViewerPage;
class CPageBillManageShowImage;

class EnlargedPictureWindow : public QDialog {
    Q_OBJECT
public:
    // Shows a copy of the picture source shows now, turned as it is; deletes itself on closing.
    static EnlargedPictureWindow* Open(const CImageViewerPage& source);
    // Shows picture, upright, for the widget over which it was clicked; deletes itself on closing.
    static EnlargedPictureWindow* Open(const QImage& picture, const QWidget& over);

    CPageBillManageShowImage& Page() const { return *m_page; }

private:
    explicit EnlargedPictureWindow(const QWidget& over);
    // Shows the window, its frame inside the room planned for it.
    static EnlargedPictureWindow* Place(EnlargedPictureWindow* window);

    CPageBillManageShowImage* m_page;
    QRect m_outer;  // where the window stands on the screen, its frame included
};
