#pragma once
// The face a character is really drawn from in a font: the font's own, or the fallback face Qt
// takes when the font has no glyph for it. QFontInfo names only the first; a Chinese text in a
// Latin font still draws (from a fallback), so tests of one font choice look at the glyphs.

#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QMessageBox>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

#include <ostream>

#include "platform/MessageBox.h"
#include "uikit/MessageBoxPresenter.h"

namespace testsupport {

struct GlyphFace {
    QString family;
    bool operator==(const GlyphFace&) const = default;
};

inline GlyphFace FaceOfGlyph(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    return {runs.isEmpty() ? QString() : runs.first().rawFont().familyName()};
}

// The face 删 comes from in the program's message box.
inline GlyphFace MessageBoxFaceOf(const QString& text)
{
    QMessageBox box;
    platform::MessageRequest request;
    request.text = text;
    uikit::SetUpMessageBox(box, request);
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    return FaceOfGlyph(label ? label->font() : box.font(), text);
}

inline std::ostream& operator<<(std::ostream& out, const GlyphFace& face)
{
    return out << face.family.toStdString();
}

}  // namespace testsupport
