#pragma once
// The program's widget style: the platform's style, with scroll bar thumbs drawn in a grey that
// stands out of their trough. Fusion draws thumb and trough from the one button colour, a shade
// apart, which on the program's white pages makes the thumb all but invisible. Check boxes and
// radio buttons draw their indicator as large beside their words as the program's text shows it:
// the style's fixed box stood small beside the larger words of a scaled sign-in window. Greyed
// texts are written in a grey that still reads against the grounds they stand on.

#include <QProxyStyle>

class ProgramStyle : public QProxyStyle {
public:
    // Wraps the style named by the key (the application's current one when empty).
    explicit ProgramStyle(const QString& baseKey);

    // Makes it the application's style, with its palette's greyed texts readable. Call once after
    // the QApplication exists.
    static void Install();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
