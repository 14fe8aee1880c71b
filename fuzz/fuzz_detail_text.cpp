// The detail dialog's texts on arbitrary fields and goods texts, and the picture fetcher's name
// rule on arbitrary server names: the detail text holds one line per field and cell, and a
// fetched file always lands in the private temporary folder whatever the service names.
#include "foundation/CCommonTool.h"
#include "imaging/ImageFetcher.h"
#include "invoicemanage/CCDlgBillManageModify.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList pieces = input.split(QLatin1Char('\n'));
    static const char* const keys[] = {"invoiceLists", "flights", "items", "invoiceType", "name", ""};

    InvoiceInfo invoice;
    invoice.invoiceTypeCode = size > 0 && data[0] % 2 ? invoicekind::kAttachment : 4;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        InvFieldInfo field;
        field.CloudName = QString::fromLatin1(keys[size_t(i) % std::size(keys)]);
        field.FieldName = QStringLiteral("f%1").arg(i);
        field.strValue = pieces[i];
        invoice.val.push_back(field);
    }
    InvTypeInfo type;
    type.InvoiceTypeIndex = 4;
    InvFieldInfo goods;
    goods.vecDetail.push_back(InvFieldDetail{{}, QStringLiteral("名称"), pieces.value(0).left(8), 1, 0, {}});
    type.vecField.push_back(goods);

    const QString text = CCDlgBillManageModify::DetailText(invoice, {type});
    if (!text.isEmpty() && !text.endsWith(QStringLiteral("\r\n"))) std::abort();
    if (text.count(QStringLiteral("\r\n")) < int(invoice.val.size())) std::abort();

    for (auto rule : {ImageFetcher::NameRule::CutOfdPair, ImageFetcher::NameRule::Whole}) {
        const QString asked = ImageFetcher::RequestedName(input, rule);
        if (!input.endsWith(asked)) std::abort();
        const QString local = ImageFetcher::NewWorkFile(ImageFetcher::IsPdfName(asked) ? QStringLiteral("pdf")
                                                                                        : QStringLiteral("jpg"));
        const QString folder = QDir::cleanPath(theCommonTool.GetTempWorkPath());
        if (QFileInfo(QDir::cleanPath(local)).path() != folder) std::abort();
    }
    return 0;
}
