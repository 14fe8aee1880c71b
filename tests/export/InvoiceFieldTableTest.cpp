#include "export/GoodsLineTexts.h"
#include "export/InvoiceFieldTable.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// One pass over an invoice's fields finds for every key the field a search for it finds: the
// first with the key (case counts), none when no field has it, whatever the invoice before had.
TEST(InvoiceFieldTable, FindsTheFirstFieldOfEachKey)
{
    const QString keys[] = {"amount", "Amount", "tax", "taxRate", "invoiceLists", "", "field10", "field01"};
    InvoiceFieldTable table;
    std::vector<int> keySlots;
    for (const QString& key : keys)
        keySlots.push_back(table.Add(key));
    EXPECT_EQ(table.Add(QStringLiteral("tax")), keySlots[2]);
    std::mt19937 random(20261214);
    for (int round = 0; round < 2000; ++round) {
        std::vector<InvFieldInfo> fields(random() % 12);
        for (InvFieldInfo& field : fields) {
            field.CloudName = random() % 5 == 0 ? QStringLiteral("other") : keys[random() % std::size(keys)];
            field.strValue = QString::number(round);
        }
        table.Read(fields);
        for (std::size_t k = 0; k < std::size(keys); ++k)
            ASSERT_EQ(table.Field(keySlots[k]), FirstField(fields, keys[k])) << round << " " << keys[k].toStdString();
    }
}

}  // namespace
