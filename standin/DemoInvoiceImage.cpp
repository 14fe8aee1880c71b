#include "standin/DemoInvoiceImage.h"

#include "standin/MinimalPdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <vector>

namespace standin {

namespace {

QString Q(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}

}  // namespace

std::string DemoInvoiceJpeg(const model::Invoice& invoice, const std::string& kindName)
{
    const bool attachment = invoice.invoiceType == model::kAttachmentType;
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
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::black);
        const std::vector<std::pair<QString, std::string>> lines{
            {QStringLiteral("发票代码"), invoice.invoiceCode}, {QStringLiteral("发票号码"), invoice.invoiceNumber},
            {QStringLiteral("开票日期"), invoice.billingDate}, {QStringLiteral("销售方"), invoice.salesName},
            {QStringLiteral("购买方"), invoice.purchaserName}, {QStringLiteral("金额"), invoice.totalAmount},
            {QStringLiteral("价税合计"), invoice.amountTax}};
        int y = 100;
        for (const auto& [label, value] : lines) {
            if (attachment && label != QStringLiteral("开票日期")) continue;
            painter.drawText(QRect(40, y, 640, 30), Qt::AlignLeft | Qt::AlignVCenter, label + QStringLiteral("：") + Q(value));
            y += 34;
        }
        painter.drawText(QRect(40, 360, 640, 60), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("演示数据 · 编号 %1").arg(invoice.invId));
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes.toStdString();
}

std::string DemoInvoicePdf(const model::Invoice& invoice)
{
    return MultiPagePdf({"Demo invoice " + invoice.invoiceCode + " " + invoice.invoiceNumber + " " + invoice.amountTax,
                         "Goods list of invoice " + invoice.invoiceNumber});
}

std::string DemoVoucherPdf(const model::Invoice& invoice)
{
    return OnePagePdf("Verified " + invoice.invoiceCode + " " + invoice.invoiceNumber + " " + invoice.billingDate);
}

std::string DemoAttachmentFile(const model::Invoice& attachment, const std::string& picture)
{
    const std::string& path = attachment.imgPath;
    if (path.ends_with(".pdf")) return OnePagePdf("Demo attachment " + std::to_string(attachment.invId));
    if (path.ends_with(".ofd")) return "OFD demo attachment " + std::to_string(attachment.invId);
    if (!path.ends_with(".png")) return picture;
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(picture.data()), int(picture.size()), "JPEG");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 80);  // light compression: the demo starts quickly
    return bytes.toStdString();
}

}  // namespace standin
