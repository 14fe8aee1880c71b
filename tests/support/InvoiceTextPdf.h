#pragma once
// A text-heavy invoice PDF like those the program renders: A4 pages of 90 small lines of Chinese
// and Latin text in a frame, drawn with the PDF writer at 72 dpi so the coordinates are points.

#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <functional>

namespace testsupport {

// lineText(page, line) gives each line's text (both 0-based); underText(painter, page), when
// given, draws what lies under the page's text.
inline void WriteInvoiceTextPdf(const QString& path, int pages, const std::function<QString(int page, int line)>& lineText,
                                const std::function<void(QPainter&, int page)>& underText = {})
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    QFont font("宋体");
    font.setPixelSize(8);
    painter.setFont(font);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) writer.newPage();
        if (underText) underText(painter, page);
        for (int line = 0; line < 90; ++line)
            painter.drawText(30, 20 + line * 9, lineText(page, line));
        painter.drawRect(20, 10, 555, 820);
    }
}

}  // namespace testsupport
