#pragma once
// A window or page kept as drawn beside the end-to-end screenshots, for a person to look at.

#include <QCoreApplication>
#include <QDir>
#include <QScreen>
#include <QString>
#include <QWidget>

namespace testsupport {

// Keeps the page as drawn, in the screen's pixels, beside the end-to-end screenshots:
// "<name>-<screen width>x<height>-<percent>.png", for a person to look at.
inline void SavePageShot(QWidget& page, const QString& name)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../e2e-screenshots"));
    QDir().mkpath(folder);
    const QScreen& screen = *page.screen();
    const qreal ratio = screen.devicePixelRatio();
    const QString file = QStringLiteral("%1/%2-%3x%4-%5.png")
                             .arg(folder, name)
                             .arg(static_cast<int>(screen.geometry().width() * ratio))
                             .arg(static_cast<int>(screen.geometry().height() * ratio))
                             .arg(qRound(ratio * 100));
    page.grab().save(file);
}

}  // namespace testsupport
