#pragma once
// The title strip of "我的报销单" above the bill's content: a background picture while it has no
// title, otherwise the name of the chosen company or bill in large letters, and the bill's state
// stamp floating over its right part and the toolbar above it. The work area builds a new strip
// with every change of its layout; the bill loader fills it.
//
// Keys: Ctrl+Enter and Ctrl+P go on to the bill form view (bill layout only), Ctrl+N and Ctrl+O
// and the rest of the command keys are swallowed, and Enter and Escape stop here.
//
// The review page's title strip derives from it for the stamp's placing and the keys.

#include "reimburse/CDlgFloatingImage.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

class AcceleratorKeyFilter;

class CViewExpenseTitle : public QWidget
{
    Q_OBJECT
public:
    // The largest title font, in pixels of cell height.
    static constexpr int kMaxTitleFontHeight = 60;

    // Loads the background picture from the program folder; a missing file leaves it white.
    explicit CViewExpenseTitle(QWidget* parent = nullptr);
    ~CViewExpenseTitle() override;

    // Shows the text as the strip's title; an empty text shows the background.
    void SetTitleText(QString text);
    // Places and shows the floating stamp with the picture of that bill state (1 to 4); any
    // other state (such as -1, no bill) shows the stamp empty, so nothing of it is seen.
    void SetStateImage(int state);
    // Shows or hides the floating stamp, once there is one (the page is entered or left).
    void ShowFloatingImage(bool show);

    // The picture of a bill state in the program folder; "" for a state without one.
    static QString StateImagePath(int state);
    // The background picture in the program folder.
    static QString BackgroundPath();
    // Replaces the background by the picture of that file (none when it cannot be read).
    void LoadBackground(const QString& path);
    // The words on the stamp of a bill state; "" for a state without a stamp.
    static QString StateWords(int state);
    // Where the stamp goes for a strip at that rectangle (in the stamp's window) on a screen of
    // that height: 12 % of the screen height high, no taller than the strip, as wide as its words
    // need (CDlgFloatingImage::WidthFor) and no wider than the strip, from 65 % of the strip's
    // width (further left where it would reach past the strip's end), centred on the strip's
    // height.
    static QRect StampRect(const QRect& strip, int screenHeight, const QString& words = QString());
    // Cell height of the title font for a strip of that height: height - 20, no more than 60 nor
    // than the largest title of the program's pages (uikit::LargestTitleCellHeight).
    static int TitleFontHeight(int stripHeight);
    // The least height of the strip: the one at which its title is as large as the program's
    // text and the lists' rows. The work area gives the strip a share of the page's height, which on a desktop scaled
    // to 150 % or 200 % leaves the title smaller than the words around it, or nothing at all.
    static int MinimumStripHeight();

    const QString& TitleText() const { return m_strTitle; }
    int StateImage() const { return m_nState; }
    // Whether the stamp is to be seen while the strip is (it follows the strip's visibility).
    bool FloatingImageShown() const { return m_bFloatingShown; }
    // The stamp, once SetStateImage made it; null before.
    CDlgFloatingImage* FloatingImage() const { return m_pFloatingImage; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Passes Ctrl+Enter (13) or Ctrl+P (0x50) on to the page's bill form view.
    virtual void RelayHotKey(int key);
    // Where the stamp goes for the strip at that rectangle (in the stamp's window): StampRect,
    // unless a strip with more words of its own keeps it clear of them.
    virtual QRect StampPlace(const QRect& strip, int screenHeight) const;
    // Puts the stamp where the strip now is and shows it while it is wanted and the strip is seen.
    void PlaceFloatingImage();

private:
    // The window the stamp floats over: the strip's top-level window.
    QWidget* StampHost();
    // Gives the stamp the strip's current window and watches the strip's ancestors for moves.
    void AttachStamp();

    QString m_strTitle;
    int m_nState = -1;
    bool m_bFloatingShown = false;
    QPointer<CDlgFloatingImage> m_pFloatingImage;
    QImage m_imgBackground;
    AcceleratorKeyFilter* m_keys = nullptr;
    std::vector<QPointer<QWidget>> m_watchedAncestors;
};
