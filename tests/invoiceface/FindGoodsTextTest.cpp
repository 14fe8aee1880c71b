/*
 * Runs FindGoodsText over a table of records, one per row, to pin down which field each rule takes
 * the goods text from. FirstListField goes by key and takes the first list in record order, while
 * the other two rules go by position and depend on the invoice kind.
 */
#include "FaceTestRecords.h"

#include "invoiceface/FindGoodsText.h"

#include <gtest/gtest.h>

using facetest::Field;
using facetest::Record;

namespace {

// A record of the given kind whose n fields are keyed f0, f1, … and hold v0, v1, ….
InvoiceInfo NumberedFields(int typeCode, int n)
{
    InvoiceInfo invoice;
    invoice.invoiceTypeCode = typeCode;
    for (int i = 0; i < n; ++i)
        invoice.val.push_back(Field(QStringLiteral("f%1").arg(i), QStringLiteral("v%1").arg(i)));
    return invoice;
}

TEST(FindGoodsText, EachRuleFindsItsField)
{
    // NumberedFields makes the position visible in the value: three fields end at v2, and the 22nd
    // of thirty is v21. With 21 fields the last index is 20, so the input page rule finds nothing.
    const struct
    {
        const char* what;
        InvoiceInfo invoice;
        GoodsTextRule rule;
        QString expected;
    } cases[] = {
        {"goods list of any kind", Record(20, {{"a", "x"}, {"invoiceLists", "g"}, {"flights", "f"}}),
         GoodsTextRule::FirstListField, "g"},
        {"flights of an itinerary", Record(27, {{"flights", "from:A"}, {"invoiceLists", "g"}}),
         GoodsTextRule::FirstListField, "from:A"},
        {"an empty first list wins", Record(1, {{"invoiceLists", ""}, {"flights", "f"}}),
         GoodsTextRule::FirstListField, ""},
        {"key case counts", Record(1, {{"InvoiceLists", "g"}}), GoodsTextRule::FirstListField, ""},
        {"no list field", Record(1, {{"a", "x"}}), GoodsTextRule::FirstListField, ""},
        {"last field of a VAT kind", NumberedFields(4, 3), GoodsTextRule::LastField, "v2"},
        {"last field of the roll", NumberedFields(11, 2), GoodsTextRule::LastField, "v1"},
        {"no goods on a train ticket", NumberedFields(20, 3), GoodsTextRule::LastField, ""},
        {"no fields", NumberedFields(1, 0), GoodsTextRule::LastField, ""},
        {"22nd field on correction screens", NumberedFields(14, 30), GoodsTextRule::InputPageField, "v21"},
        {"21 fields are too few", NumberedFields(1, 21), GoodsTextRule::InputPageField, ""},
        {"no goods on a quota invoice", NumberedFields(23, 30), GoodsTextRule::InputPageField, ""},
    };
    // A null QString equals an empty one, so this comparison does not tell a missing field from an
    // empty value.
    for (const auto& c : cases)
        EXPECT_EQ(FindGoodsText(c.invoice, c.rule), c.expected) << c.what;
}

}  // namespace
