// The deletion question names what it would delete as the lists show it, and stays short for
// many invoices.
#include "invoiceface/DeletedInvoicesText.h"

#include "foundation/InvoiceKindCodes.h"

#include <gtest/gtest.h>

namespace {

ChosenInvoice Chosen(int typeCode, const char* fieldKey, const char* fieldValue, const char* recordNumber, int place)
{
    ChosenInvoice chosen;
    chosen.invoice.invoiceTypeCode = typeCode;
    chosen.invoice.invoiceTypeText = QStringLiteral("票");
    chosen.invoice.invoiceTexts[InvoiceText::invoiceNumber] = QString::fromUtf8(recordNumber);
    if (fieldKey) {
        InvFieldInfo field;
        field.CloudName = QString::fromUtf8(fieldKey);
        field.strValue = QString::fromUtf8(fieldValue);
        chosen.invoice.val.push_back(field);
    }
    chosen.place = place;
    return chosen;
}

QString NamesLine(const QString& text)
{
    return text.section(QLatin1Char('\n'), 1);
}

}  // namespace

TEST(DeletedInvoicesText, NamesEachInvoiceByItsRowAndTheNumberTheListShows)
{
    // A railway ticket typed in by hand carries its number in 车票号 only; an air itinerary shows
    // its 电子客票号码, not the number the record holds; an invoice without a number is its row.
    const std::vector<ChosenInvoice> chosen = {
        Chosen(invoicekind::kRailwayTicket, "number", "E123456789", "", 0),
        Chosen(invoicekind::kAirItinerary, "eticketNumber", "7841234567890", "55555555", 3),
        Chosen(invoicekind::kVatOrdinary, nullptr, nullptr, "", 4),
    };
    const QString text = DeletedInvoicesText(chosen);
    EXPECT_TRUE(text.startsWith(QStringLiteral("将删除 3 张："))) << text.toStdString();
    EXPECT_EQ(NamesLine(text), QStringLiteral("第 1 张 (E123456789)、第 4 张 (7841234567890)、第 5 张。"));
}

TEST(DeletedInvoicesText, ManyInvoicesNameTheFirstTenAndSaySoWithoutGrowing)
{
    std::vector<ChosenInvoice> many;
    for (int i = 0; i < 500; ++i)
        many.push_back(Chosen(invoicekind::kVatOrdinary, nullptr, nullptr, "12345678", i));
    const QString text = DeletedInvoicesText(many);
    EXPECT_TRUE(text.startsWith(QStringLiteral("将删除 500 张："))) << text.toStdString();
    const QString names = NamesLine(text);
    EXPECT_EQ(names.count(QStringLiteral("(12345678)")), kNamedDeleted);
    EXPECT_TRUE(names.startsWith(QStringLiteral("第 1 张 (12345678)、")));
    EXPECT_TRUE(names.endsWith(QStringLiteral("第 10 张 (12345678) 等。"))) << names.toStdString();

    // Exactly as many as are named: no " 等".
    many.resize(kNamedDeleted);
    EXPECT_TRUE(NamesLine(DeletedInvoicesText(many)).endsWith(QStringLiteral("第 10 张 (12345678)。")));
}
