/*
 * Whitens a widget through its palette; auto-fill makes Qt paint that colour behind it.
 */
#include "admin/WhitePage.h"

#include <QPalette>
#include <QWidget>

namespace admin {

void PaintWhite(QWidget& page)
{
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    page.setAutoFillBackground(true);
}

}  // namespace admin
