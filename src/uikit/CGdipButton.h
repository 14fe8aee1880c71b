#pragma once
// The picture push button of almost every screen. Its face is a PNG resource drawn over the
// parent's pixels (transparent parts let the parent show through), with pressed, hot and grey
// renderings derived from it, rendered for the screen's device pixels. The words of a face are
// not part of the picture: the button writes them as text (see ButtonFaceWords), so they stay
// crisp at any size. Some faces have no words of their own (one that buttons of different
// captions share, one whose caption must match the written captions beside it): on such a face
// the button writes its own text().
// A second picture, the alternate face, marks a state or forms the other half of an on/off toggle.
// While the button has the keyboard, reached by it (Tab, a shortcut), a dotted frame inside the
// face says so.

#include "uikit/ButtonFaceWords.h"
#include "uikit/CGdiPlusBitmapResource.h"

#include <QAbstractButton>
#include <QImage>

#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

class CGdipButton : public QAbstractButton {
    Q_OBJECT
public:
    // How the button's background is laid under the picture.
    enum class BkRasterOp {
        SrcCopy,    // the parent's own pixels
        Whiteness,  // white
    };

    explicit CGdipButton(QWidget* parent = nullptr);
    ~CGdipButton() override;

    // Loads the standard face; the renderings are rebuilt at the next repaint. False when the
    // resource is missing or cannot be decoded.
    bool LoadNormalImage(unsigned resourceId, const QString& resourceType = QStringLiteral("PNG"));
    // Loads the alternate face. The button counts as having one even when the load failed.
    bool LoadAlternateImage(unsigned resourceId, const QString& resourceType = QStringLiteral("PNG"));
    // 0 shows the standard face, any other value the alternate face.
    void ShowAlternateImage(int face);
    // 0 while the standard face shows, else the alternate face's selector.
    int ShownFace() const { return m_faceSelector; }
    // Each click flips between the two faces; ignored while no alternate face was loaded.
    void SetToggleMode(bool toggle);
    void SetBkRasterOp(BkRasterOp op);
    // FALSE draws the grey rendering of the face shown and ignores press, hover and toggle. The
    // window itself stays enabled: a screen that wants the button to stop reacting disables it
    // as well.
    void SetEnabledLook(bool enabled);
    // The words written in white across the middle of the face: the words of the face shown, the
    // button's text() when its standard face is one without words of its own, else empty.
    QString Caption() const;
    // The font the caption is written in: the 黑体 of the faces' own words, at their share of the
    // face's height, smaller where the caption would not fit nine tenths of the face's width; in
    // a row written alike (WriteCaptionsAlike), the smallest such size of the row.
    QFont CaptionFont() const;
    // The size, in pixels of the face picture, of the words on the faces beside this button, where
    // they differ from the usual 15 on faces 32 high and 17 on those 50 high (0: the usual).
    void SetNeighbourWordsSize(int pixels);
    // Makes the buttons of one row write their captions at one size: the largest that every one
    // of them holds, so no caption of the row stands out larger beside the others.
    static void WriteCaptionsAlike(const std::vector<CGdipButton*>& row);

    QSize sizeHint() const override;
    // The least size at which CaptionFont writes the caption as large as the program's text (which
    // grows with the desktop's scale): nine tenths of the width and three quarters of the height
    // hold it; (0, 0) for a face without words. Pages that size their buttons by fractions keep
    // them at least this large.
    QSize ReadableSize() const;
    // The size for each button of a row that a page's fractions plan `planned` large: grown where
    // needed to what every caption of the row needs (ReadableSize), so the row stays alike; `room`
    // is what a caption keeps free round it besides, both sides together.
    static QSize SizeForRow(const std::vector<CGdipButton*>& row, QSize planned, QSize room = QSize(0, 0));
    // The least size at which every button of the row, told to WriteCaptionAt `pixels`, writes its
    // caption whole (a page that keeps its buttons' words on the program's text scale, not on a
    // share of its own size): three eighths of a line free above and below the words, half a line
    // on either side, and no narrower than the face's proportions make it.
    static QSize SizeWritingAt(const std::vector<CGdipButton*>& row, int pixels);
    // Makes the button write its caption `pixels` high whatever share of its face that is (0: at
    // the face's own share, as usual); smaller only where its width does not hold the caption.
    void WriteCaptionAt(int pixels);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum Picture {
        Standard,
        StandardPressed,
        StandardHot,
        StandardDisabled,
        Alternate,
        AlternatePressed,
        AlternateHot,
        AlternateDisabled,
        PictureCount
    };

    void ComposePictures();
    Picture ChoosePicture() const;
    void FlipFaceInToggleMode();
    // The sign that the button has the keyboard.
    void DrawFocusSign(QPainter& painter, const QRect& captionBox) const;
    // The words of the face shown, where it has its own.
    const std::optional<ButtonFaceWords>& ShownFaceWords() const;
    // The caption's size in pixels that its own face and width give it.
    int OwnCaptionPixels() const;
    // The height of the words on the face shown, in pixels of the face picture.
    int FaceWordsPixels() const;
    // Where the caption may stand across a face `width` wide: between left and right, centred on
    // centre where it fits there. Clear of a glyph the face carries on its left.
    struct CaptionSpan {
        int left = 0;
        int right = 0;
        int centre = 0;
        int Room() const { return right - left; }
    };
    CaptionSpan CaptionSpanAt(int width) const;
    // The box the caption is written in: centred on the span's centre where it fits the span,
    // else across the whole span.
    QRect CaptionArea(const QFontMetrics& metrics, const QString& caption) const;

    CGdiPlusBitmapResource m_standardImage;
    std::unique_ptr<CGdiPlusBitmapResource> m_alternateImage;
    std::array<QImage, PictureCount> m_pictures;
    QSize m_composedSize;
    qreal m_composedRatio = 0;
    bool m_standardTakesText = false;
    std::optional<ButtonFaceWords> m_standardWords;
    std::optional<ButtonFaceWords> m_alternateWords;
    int m_neighbourWordsSize = 0;
    int m_captionPixels = 0;  // WriteCaptionAt
    // The buttons of its row, this one among them, where the row's captions are written alike.
    std::shared_ptr<const std::vector<QPointer<CGdipButton>>> m_captionRow;
    bool m_standardReady = false;
    bool m_alternateReady = false;
    bool m_disabledLook = false;
    bool m_toggleMode = false;
    bool m_hovering = false;
    int m_faceSelector = 0;
    BkRasterOp m_bkRasterOp = BkRasterOp::SrcCopy;
};
