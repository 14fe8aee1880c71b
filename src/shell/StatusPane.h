#pragma once
// The status bar's one pane: a line of text that keeps room for every glyph it may draw. The
// program's 宋体 (AR PL UMing) draws "_" and the tails of "g" or "y" below the descent it
// declares, so a pane as high as the font's line box cut them off and an underscore in a path
// read as a space. The pane asks for the line box plus the ink that passes it, measured in the
// pane's font on the pane's screen, the same above and below, as the text is centred.

#include <QLabel>

class StatusPane : public QLabel
{
public:
    explicit StatusPane(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Pixels by which the glyphs of any status text may pass the font's line box, above or
    // below, at the pane's font and pixel ratio.
    int InkOverhang() const;

protected:
    void changeEvent(QEvent* event) override;
};
