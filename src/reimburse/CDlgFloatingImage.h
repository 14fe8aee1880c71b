#pragma once
// A picture laid semi-transparently over a window, usually a bill's state stamp: pure white
// parts of the picture let the window show through, everything else is drawn at 150/255. The
// stamp is a child of the window it floats over, kept on top and transparent for the mouse;
// its owner places, sizes, shows and hides it. This class only paints the picture.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class CDlgFloatingImage : public QWidget
{
    Q_OBJECT
public:
    // The opacity of full-strength ink.
    static constexpr int kInkAlpha = 150;

    // host: the window the stamp floats over. Hidden until the owner shows it.
    explicit CDlgFloatingImage(QWidget* host);

    // The picture file to show; an empty path or a file that cannot be read shows nothing.
    void SetImagePath(QString path);
    const QString& ImagePath() const { return m_strImagePath; }
    // Words written across the picture's middle as text in the ink's colour (a stamp's state),
    // laid on the device's whole pixels so they read crisp at the stamp's small size; the
    // picture itself carries none. Empty: no words.
    void SetWords(QString words, QColor colour);
    const QString& Words() const { return m_words; }

    // The smallest size, in pixels, of a stamp's words: the size of the buttons' captions.
    static constexpr int kLeastWordsPixels = 12;
    // The font of the words on a stamp that high, on a screen of that pixel ratio: a fifth of
    // the stamp's height, never below kLeastWordsPixels.
    static QFont WordsFont(int stampHeight, qreal ratio);
    // The width a stamp that high needs for the words to lie inside its inner ring on one line:
    // its height (a round seal) or wider (an oval one) where the words are longer.
    static int WidthFor(int stampHeight, const QString& words);

    // What the stamp lays over its window at that size: the picture's ink stretched to the size,
    // smoothly, its star kept at its own shape on an oval seal. Fully transparent when the file
    // cannot be read.
    static QImage ComposeOverlay(const QString& path, QSize size);
    // The picture as ink over white paper: white fully transparent, full-strength ink of any
    // colour at kInkAlpha, a pixel lightened toward white as that colour at the share of kInkAlpha
    // it covers. A picture with alpha is laid on white first.
    static QImage InkOf(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawWords(QPainter& painter) const;

    QString m_strImagePath;
    QString m_words;
    QColor m_wordsColour;
};
