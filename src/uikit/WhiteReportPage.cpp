/*
 * Gives a page its colours and font, changing a copy of its own palette so the other roles stay.
 */
#include "uikit/WhiteReportPage.h"

#include <QFont>
#include <QPalette>
#include <QWidget>

namespace uikit {

void ApplyWhiteReportPage(QWidget& page)
{
    // Without this a plain child widget leaves its Window colour unpainted and its parent shows
    // through.
    page.setAutoFillBackground(true);
    QPalette white = page.palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    page.setPalette(white);
    page.setFont(QFont(QStringLiteral("宋体"), 9));
}

}  // namespace uikit
