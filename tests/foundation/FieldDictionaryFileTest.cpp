/*
 * Pins down the XML form of the invoice field dictionary: the bytes Serialize produces, what
 * survives a write and read through theConfig, and how Parse treats odd or broken input. One
 * sample list feeds the writing tests, while the parsing test uses inline XML. The round trip
 * works on real files in the work folder through the shared theConfig, so the last test first
 * deletes the annex file it wants to be missing.
 */
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/FieldDictionaryFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// One type has a plain field and a field with a nested detail; the other has no fields, so its
// element must close itself. The strValue, strOtherName and parentField entries are filled in so
// the tests can see that they do not reach the file.
std::vector<InvTypeInfo> SampleTypes()
{
    InvFieldDetail name;
    name.FieldName = QStringLiteral("货物名称");
    name.CloudName = "name";
    name.bEditShow = 1;
    name.nImperSort = 2;
    name.strValue = "不写";
    name.parentField = "goodsData";
    InvFieldInfo goods;
    goods.FieldName = QStringLiteral("货物");
    goods.CloudName = "goodsData";
    goods.bEditShow = 1;
    goods.nImperSort = 9;
    goods.vecDetail = {name};
    InvFieldInfo number;
    number.FieldName = QStringLiteral("发票号码");
    number.CloudName = "invoiceNumber";
    number.bEditShow = 1;
    number.nImperSort = 1;
    number.strValue = "12345678";
    number.strOtherName = QStringLiteral("号码");
    InvTypeInfo vat;
    vat.InvoiceTypeName = QStringLiteral("增值税专用发票");
    vat.InvoiceTypeIndex = invoicekind::kVatSpecial;
    vat.vecField = {number, goods};
    InvTypeInfo train;
    train.InvoiceTypeName = QStringLiteral("火车票");
    train.InvoiceTypeIndex = 9;
    return {vat, train};
}

TEST(FieldDictionaryFile, WritesDeclarationLineEndsAndAttributeOrder)
{
    const QByteArray text = FieldDictionaryFile::Serialize("20240101", SampleTypes());
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BasicInfo>\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("<ConfigVersion Version=\"20240101\"/>"));
    EXPECT_TRUE(text.contains("<InvoiceInfo InvoiceTypeName=\"增值税专用发票\" InvoiceTypeIndex=\"1\">"));
    EXPECT_TRUE(text.contains("<Field FieldName=\"发票号码\" CloudName=\"invoiceNumber\" bEditShow=\"1\" nImperSort=\"1\"/>"));
    EXPECT_TRUE(text.contains("<FieldDetail FieldName=\"货物名称\" CloudName=\"name\" bEditShow=\"1\" nImperSort=\"2\"/>"));
    EXPECT_TRUE(text.contains("<InvoiceInfo InvoiceTypeName=\"火车票\" InvoiceTypeIndex=\"9\"/>"));
    EXPECT_FALSE(text.contains("12345678"));
    EXPECT_FALSE(text.contains("不写"));
    // Once each CRLF pair is taken out, a remaining LF would be a bare line end. The copy is
    // needed because replace changes its object and text is const.
    EXPECT_FALSE(QByteArray(text).replace("\r\n", "").contains('\n'));

    const QByteArray empty = FieldDictionaryFile::Serialize("v", {});
    EXPECT_EQ(empty, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<BasicInfo>\r\n\t<ConfigVersion Version=\"v\"/>\r\n</BasicInfo>\r\n");
}

TEST(FieldDictionaryFile, RoundTripThroughTheWorkFolderDropsValues)
{
    theConfig.WriteInvoiceFieldXml("7", SampleTypes());
    // The annex gets its own version and only the train type, so the later read can be told from
    // the invoice read.
    theConfig.WriteAnnexFieldXml("8", {SampleTypes()[1]});
    QString version;
    std::vector<InvTypeInfo> types;
    theConfig.ReadInvoiceFieldXml(version, types);
    EXPECT_EQ(version, "7");
    ASSERT_EQ(types.size(), 2u);
    ASSERT_EQ(types[0].vecField.size(), 2u);
    EXPECT_EQ(types[0].vecField[0].CloudName, "invoiceNumber");
    EXPECT_EQ(types[0].vecField[0].strValue, "");
    EXPECT_EQ(types[0].vecField[0].strOtherName, "");
    EXPECT_TRUE(types[0].vecField[0].vecDetail.empty());
    ASSERT_EQ(types[0].vecField[1].vecDetail.size(), 1u);
    EXPECT_EQ(types[0].vecField[1].vecDetail[0].nImperSort, 2);
    EXPECT_EQ(types[0].vecField[1].vecDetail[0].parentField, "");
    EXPECT_EQ(types[1].InvoiceTypeIndex, 9);

    // Reading appends.
    theConfig.ReadAnnexFieldXml(version, types);
    // The version is overwritten while the list grows: two invoice types plus one annex type make
    // three.
    EXPECT_EQ(version, "8");
    EXPECT_EQ(types.size(), 3u);
}

TEST(FieldDictionaryFile, TypesBeforeTheVersionAndBrokenFiles)
{
    QString version = "stale";
    std::vector<InvTypeInfo> types;
    // The root name does not matter here. Types a and b stand before the version element and are
    // dropped, so only c remains; its index "x" is no number and becomes 0, and its field's absent
    // CloudName becomes empty.
    FieldDictionaryFile::Parse(R"(<Any><InvoiceInfo InvoiceTypeName="a" InvoiceTypeIndex="1"/>
        <InvoiceInfo InvoiceTypeName="b" InvoiceTypeIndex="2"/><ConfigVersion Version="3"/>
        <InvoiceInfo InvoiceTypeName="c" InvoiceTypeIndex="x"><Field FieldName="f"/></InvoiceInfo></Any>)", version, types);
    EXPECT_EQ(version, "3");
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types[0].InvoiceTypeName, "c");
    EXPECT_EQ(types[0].InvoiceTypeIndex, 0);
    EXPECT_EQ(types[0].vecField[0].CloudName, "");

    // Without a version every type counts.
    types.clear();
    FieldDictionaryFile::Parse(R"(<BasicInfo><InvoiceInfo InvoiceTypeName="a"/></BasicInfo>)", version, types);
    EXPECT_EQ(version, "");
    EXPECT_EQ(types.size(), 1u);

    types.clear();
    version = "stale";
    // InvoiceInfo is never closed. Version 3 comes before the error, yet neither it nor the stale
    // value may remain.
    FieldDictionaryFile::Parse("<BasicInfo><ConfigVersion Version=\"3\"/><InvoiceInfo>", version, types);
    EXPECT_EQ(version, "");
    EXPECT_TRUE(types.empty());

    QFile::remove(theCommonTool.GetAppDataWorkPath() + "/InvoiceAnnexField.xml");
    theConfig.ReadAnnexFieldXml(version, types);
    EXPECT_EQ(version, "");
    EXPECT_TRUE(types.empty());
}

}  // namespace
