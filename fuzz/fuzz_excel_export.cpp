// Arbitrary invoice field and goods texts through both Excel export workers into .xlsx and back
// through the spreadsheet reader: every text column must come back as the field held it, cut
// only at the cell limit, and the goods-line export must give one row per goods line.
// Input: one field per line, "key byte + UTF-8 value"; a key byte with its high bit set repeats
// the value past the cell limit. The first byte of the input picks the invoice type.
#include "WidgetFuzzApplication.h"
#include "export/ExportExcel.h"
#include "export/ExportExcelByRules.h"
#include "export/ExportJob.h"
#include "export/ExportWorkbook.h"
#include "export/GoodsLineTexts.h"
#include "platform/SpreadsheetReader.h"
#include "platform/SpreadsheetWriter.h"
#include "support/GoodsLineReference.h"
#include "uikit/CDlgProgress.h"
#include "uikit/FailureReporter.h"

#include <QApplication>
#include <QDir>

#include <array>
#include <cstdint>

using goodsreference::GoodsLineRows;
using goodsreference::SplitGoodsFields;

namespace {

constexpr std::array<const char*, 9> kFieldKeys{"remark", "buyerName", "invoiceLists", "name", "amountTax",
                                                "totalAmount", "fuelSurcharge", "invoiceType", "state"};
constexpr std::array<int, 8> kTypes{1, 10, 14, 20, 22, 27, 101, 3};

InvFieldInfo Column(const char* key, const char* caption)
{
    InvFieldInfo column;
    column.CloudName = QString::fromUtf8(key);
    column.strOtherName = QString::fromUtf8(caption);
    return column;
}

ExportJob MakeJob(const QByteArray& bytes)
{
    ExportJob job;
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = kTypes[std::uint8_t(bytes.isEmpty() ? 0 : bytes[0]) % kTypes.size()];
    for (const QByteArray& line : bytes.mid(1).split('\n')) {
        if (line.isEmpty())
            continue;
        const std::uint8_t selector = std::uint8_t(line[0]);
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(kFieldKeys[(selector & 0x7F) % kFieldKeys.size()]);
        field.strValue = QString::fromUtf8(line.mid(1));
        if ((selector & 0x80) && !field.strValue.isEmpty() && field.CloudName != QLatin1String("invoiceLists"))
            field.strValue = field.strValue.repeated(platform::SpreadsheetWriter::kMaxTextLength / field.strValue.size() + 2);
        invoice.val.push_back(field);
    }
    job.m_vecExportInvoices = {invoice};
    job.m_ExportModInfo.invTypeList = QStringLiteral("1,10,14,20,22,27,101,3");
    job.m_ExportModInfo.exportRules = QStringLiteral("a#");
    job.m_vecTaxRate = {{invoice.invoiceTypeCode, QStringLiteral("0.09"), 0.09}};
    InvFieldInfo goods = Column("invoiceLists", "明细");
    for (const char* key : {"commodityName", "amount", "taxRate"}) {
        InvFieldDetail detail;
        detail.CloudName = QString::fromUtf8(key);
        detail.FieldName = detail.CloudName;
        goods.vecDetail.push_back(detail);
    }
    job.m_vecExportField = {Column("remark", "备注"), Column("buyerName", "购方"), goods, Column("commodityName", "货物名称"),
                            Column("quantity", "数量"), Column("taxRate", "税率"), Column("proportion", "抵扣比例"),
                            Column("deductionTax", "可抵扣税额"), Column("amountTax", "价税合计"), Column("name", "姓名")};
    return job;
}

// The text a cell holds of a value: cut at the cell limit (never inside a surrogate pair),
// without U+0000.
QString CellText(QString text)
{
    if (text.size() > platform::SpreadsheetWriter::kMaxTextLength) {
        text.truncate(platform::SpreadsheetWriter::kMaxTextLength);
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text.remove(QChar(0));
}

QString FieldText(const InvoiceInfo& invoice, const char* key)
{
    QString text;
    FormatExportValue({}, invoice.val, QString::fromUtf8(key), &text);
    return text;
}

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString folder = QDir::temp().filePath(QStringLiteral("fuzz_excel_export_%1").arg(QCoreApplication::applicationPid()));
    static const bool made = QDir().mkpath(folder);
    static CDlgProgress* progress = new CDlgProgress;
    if (!made)
        return 0;
    const ExportJob job = MakeJob(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const InvoiceInfo& invoice = job.m_vecExportInvoices.front();
    const QString remark = CellText(FieldText(invoice, "remark"));
    const QString buyer = CellText(FieldText(invoice, "buyerName"));
    const QString goodsText = FieldText(invoice, "invoiceLists");
    const QList<QStringView> lines = GoodsLineRows(goodsText);
    for (const bool byGoods : {false, true}) {
        const QString path = folder + QStringLiteral("/export.xlsx");
        FailureReporter failures;
        ExportWorkbook book(path, byGoods, failures);
        Check(book.IsCreated());
        std::stop_source stop;
        const JobOutcome outcome = byGoods ? ExportExcelByRules(job, book, stop.get_token(), *progress, failures)
                                           : ExportExcel(job, book, stop.get_token(), *progress, failures);
        Check(outcome == JobOutcome::Completed);
        Check(book.Save(path));
        platform::SpreadsheetReader reader;
        Check(reader.load(path));
        const platform::SpreadsheetSheet& sheet = reader.sheet();
        const int rows = byGoods ? int(lines.size()) : 1;
        // A row of nothing but empty texts leaves no cell, so the sheet may end early.
        Check(sheet.lastRow() <= rows);
        Check(!remark.isEmpty() ? sheet.lastRow() == rows : true);
        Check(sheet.cell(0, 0).text == QStringLiteral("备注"));
        for (int row = 1; row <= rows; ++row) {
            Check(sheet.cell(row, 0).text == remark);
            Check(sheet.cell(row, 1).text == buyer);
            if (byGoods)
                Check(sheet.cell(row, 5).text == CellText(SplitGoodsFields(lines[row - 1], QStringLiteral("commodityName"))));
        }
    }
    return 0;
}
