/*
 * Makes the demo's invoice files from the records alone: JPEG pictures painted with QPainter, and
 * PDFs holding short texts built from the same fields. Railway tickets get a layout of their own,
 * other invoices and attachments share one. An attachment's file is made from its finished picture
 * or its id, so the picture has to be drawn first. Text is painted only when a QGuiApplication is
 * running; otherwise the pictures show just their shapes.
 */
#include "standin/DemoInvoiceImage.h"

#include "standin/MinimalPdf.h"

#include <QBuffer>
#include <QDate>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <vector>

namespace standin {

namespace {

QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

// Encodes in memory through a QBuffer that fills the byte array, so no file is touched; an image
// that can't be encoded gives an empty string.
std::string JpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes.toStdString();
}

// A railway ticket photographed as it is printed: a pale blue card of 90 by 60 mm with its
// number, the two stations with the train between them, the day and time, fare and seat, the
// passenger, and the greeting box along the deeper blue band at its foot.
std::string RailwayTicketJpeg(const model::Invoice& ticket)
{
    // The ticket's own fields come from the JSON in val. Text that doesn't parse gives an empty
    // object, and a missing or non-string field reads as an empty string, so the card is still
    // drawn with gaps.
    const QJsonObject face = QJsonDocument::fromJson(QByteArray::fromStdString(ticket.val)).object();
    const auto value = [&face](const char* key) { return face.value(QLatin1String(key)).toString(); };
    // Eight pixels to the millimetre: 90 by 60 mm becomes 720 by 480.
    QImage image(720, 480, QImage::Format_RGB32);
    image.fill(QColor(205, 236, 242));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 420, 720, 60), QColor(120, 196, 214));
    // Qt needs a QGuiApplication for fonts, so under a plain QCoreApplication, or with no
    // application at all, the cast gives null and the card stays without text.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const auto write = [&painter](const QRect& box, int pixels, const QColor& colour, const QString& text,
                                      Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
            QFont font(QStringLiteral("WenQuanYi Zen Hei"));
            // A pixel size keeps the text in proportion to the boxes, whatever the screen's
            // resolution.
            font.setPixelSize(pixels);
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(box, alignment, text);
        };
        const QColor ink(20, 20, 20);
        write({40, 20, 300, 40}, 26, QColor(200, 30, 30), value("number"));
        write({40, 80, 250, 60}, 34, ink, value("from") + QStringLiteral("站"), Qt::AlignCenter);
        write({290, 70, 140, 40}, 28, ink, value("trainNumber"), Qt::AlignCenter);
        write({290, 105, 140, 20}, 20, ink, QStringLiteral("——→"), Qt::AlignCenter);
        write({470, 80, 250, 60}, 34, ink, value("to") + QStringLiteral("站"), Qt::AlignCenter);
        // A date not in ISO form gives an invalid QDate, whose text is empty, so the line then
        // starts with the time.
        const QDate day = QDate::fromString(Q(ticket.billingDate), Qt::ISODate);
        write({40, 160, 420, 40}, 24, ink,
              day.toString(QStringLiteral("yyyy年MM月dd日 ")) + value("billingTime") + QStringLiteral("开"));
        write({470, 160, 220, 40}, 24, ink, value("seat"));
        write({40, 205, 420, 40}, 24, ink, QStringLiteral("¥") + Q(ticket.amountTax) + QStringLiteral("元"));
        write({40, 250, 420, 40}, 22, ink, QStringLiteral("限乘当日当次车"));
        write({40, 300, 640, 40}, 24, ink, value("userCardNo") + QStringLiteral(" ") + value("name"));
        painter.setPen(QPen(ink, 1, Qt::DashLine));
        painter.drawRect(QRect(60, 345, 600, 64));
        write({60, 345, 600, 64}, 20, ink, QStringLiteral("报销凭证 遗失不补\n退票改签时须交回车站"), Qt::AlignCenter);
    }
    painter.end();
    return JpegBytes(image);
}

}  // namespace

// kindName is the title of an ordinary invoice; a railway ticket ignores it, and an attachment
// shows its original file name instead.
std::string DemoInvoiceJpeg(const model::Invoice& invoice, const std::string& kindName)
{
    if (invoice.invoiceType == invoicekind::kRailwayTicket) return RailwayTicketJpeg(invoice);
    const bool attachment = invoice.invoiceType == invoicekind::kAttachment;
    QImage image(720, 450, QImage::Format_RGB32);
    image.fill(attachment ? QColor(250, 250, 245) : QColor(255, 253, 240));
    QPainter painter(&image);
    const QColor ink(150, 60, 40);
    painter.setPen(QPen(ink, 2));
    painter.drawRect(20, 20, 680, 410);
    painter.drawLine(20, 90, 700, 90);
    painter.drawLine(20, 350, 700, 350);
    if (!attachment) painter.drawEllipse(QPoint(610, 220), 56, 36);  // the seal

    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font(QStringLiteral("WenQuanYi Zen Hei"));
        font.setPixelSize(26);
        painter.setFont(font);
        painter.drawText(QRect(20, 20, 680, 70), Qt::AlignCenter,
                         attachment ? QStringLiteral("附件 ") + Q(invoice.origFileName) : Q(kindName));
        // The painter holds a copy of the font, so the new size takes effect only with the next
        // setFont. The title above still uses the brown pen.
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const std::vector<std::pair<QString, std::string>> lines{
            {QStringLiteral("发票代码"), invoice.invoiceCode}, {QStringLiteral("发票号码"), invoice.invoiceNumber},
            {QStringLiteral("开票日期"), invoice.billingDate}, {QStringLiteral("销售方"), invoice.salesName},
            {QStringLiteral("购买方"), invoice.purchaserName}, {QStringLiteral("金额"), invoice.totalAmount},
            {QStringLiteral("价税合计"), invoice.amountTax}};
        // Rows are 34 pixels apart: the seventh starts at 100 + 6 * 34 = 304 and ends at 334,
        // above the rule at 350.
        int y = 100;
        for (const auto& [label, value] : lines) {
            // Skipped rows don't move y on, so an attachment's date stands in the first row, at
            // 100.
            if (attachment && label != QStringLiteral("开票日期")) continue;
            painter.drawText(QRect(40, y, 640, 30), Qt::AlignLeft | Qt::AlignVCenter, label + QStringLiteral("：") + Q(value));
            y += 34;
        }
        painter.drawText(QRect(40, 360, 640, 60), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("演示数据 · 编号 %1").arg(invoice.invId));
    }
    painter.end();
    return JpegBytes(image);
}

// Takes two texts, the second for the goods list; both carry the invoice number, so the PDFs of
// different invoices can be told apart.
std::string DemoInvoicePdf(const model::Invoice& invoice)
{
    return MultiPagePdf({"Demo invoice " + invoice.invoiceCode + " " + invoice.invoiceNumber + " " + invoice.amountTax,
                         "Goods list of invoice " + invoice.invoiceNumber});
}

std::string DemoVoucherPdf(const model::Invoice& invoice)
{
    return OnePagePdf("Verified " + invoice.invoiceCode + " " + invoice.invoiceNumber + " " + invoice.billingDate);
}

// Picks the format by the ending of the stored path, so the bytes follow the name they are served
// under. The comparison is case-sensitive, and an ending not handled here, or an empty path, gets
// the JPEG picture unchanged.
std::string DemoAttachmentFile(const model::Invoice& attachment, const std::string& picture)
{
    // An OFD is stored with its picture, "a.ofd,a.jpg": the file is the OFD.
    std::string path = attachment.imgPath;
    // In "a.ofd,a.jpg" the match is at 1, so 1 + 4 = 5 characters stay: "a.ofd". Uncut, the path
    // would end in ".jpg" and the picture would be returned instead.
    if (const size_t ofd = path.find(".ofd,"); ofd != std::string::npos) path.resize(ofd + 4);
    if (path.ends_with(".pdf")) return OnePagePdf("Demo attachment " + std::to_string(attachment.invId));
    if (path.ends_with(".ofd")) return "OFD demo attachment " + std::to_string(attachment.invId);
    if (!path.ends_with(".png")) return picture;
    // The PNG is made by decoding the JPEG, so it shows the same as the picture beside it; a
    // picture that can't be decoded gives empty bytes.
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(picture.data()), int(picture.size()), "JPEG");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 80);  // light compression: the demo starts quickly
    return bytes.toStdString();
}

}  // namespace standin
