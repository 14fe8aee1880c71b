#include "uikit/FontSetup.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace uikit {

void InstallFontSubstitutions()
{
    const QString song = QStringLiteral("AR PL UMing CN");
    const QString hei = QStringLiteral("WenQuanYi Zen Hei");
    const QString kai = QStringLiteral("AR PL UKai CN");
    QFont::insertSubstitutions(QStringLiteral("宋体"), {song});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {song});
    QFont::insertSubstitutions(QStringLiteral("新宋体"), {song});
    QFont::insertSubstitutions(QStringLiteral("黑体"), {hei});
    QFont::insertSubstitutions(QStringLiteral("SimHei"), {hei});
    QFont::insertSubstitutions(QStringLiteral("微软雅黑"), {hei});
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), {hei});
    QFont::insertSubstitutions(QStringLiteral("楷体"), {kai});
    QFont::insertSubstitutions(QStringLiteral("华文楷体"), {kai});
    QFont::insertSubstitutions(QStringLiteral("KaiTi"), {kai});
    // Debian's fonts-lobster names its face "Lobster Two".
    QFont::insertSubstitutions(QStringLiteral("Lobster"), {QStringLiteral("Lobster Two")});
}

QFont DialogFont(int pointSize)
{
    QFont font(QStringLiteral("宋体"), pointSize);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

namespace {
// The pixel sizes WenQuanYi Zen Hei's bitmap face carries designed glyphs for.
constexpr int kFirstBitmapSize = 12;
constexpr int kLastBitmapSize = 16;
}  // namespace

QFont CrispHeiFont(int pixelSize, qreal deviceRatio)
{
    const int devicePixels = qRound(pixelSize * deviceRatio);
    QFont font(QStringLiteral("黑体"));
    font.setPixelSize(std::max(1, pixelSize));
    if (devicePixels >= kFirstBitmapSize && devicePixels <= kLastBitmapSize) {
        font.setFamily(QStringLiteral("WenQuanYi Zen Hei Sharp"));
        font.setStyleStrategy(QFont::NoAntialias);
    } else {
        font.setHintingPreference(QFont::PreferFullHinting);
    }
    return font;
}

int SmallestCrispHeiSize(qreal deviceRatio)
{
    return int(std::ceil(kFirstBitmapSize / std::max<qreal>(deviceRatio, 1)));
}

void InstallProgramFont()
{
    // Without a class name this also drops the fonts a platform theme gives menus, tips and
    // title bars apart, so they follow the one font as well. The hinting stays the desktop's:
    // laid on whole pixels everywhere, the bold captions of selected items lose their weight.
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
}

int ProgramTextPixelSize()
{
    return std::max(1, QFontInfo(QApplication::font()).pixelSize());
}

}  // namespace uikit
