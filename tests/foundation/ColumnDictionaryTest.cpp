/*
 * Follows the column list from XML bytes to the columns of one view, and checks how an invoice
 * gets its fee type. TitleFieldFile converts between bytes and a version plus list; theConfig
 * reads and writes the work copy, merges a local list with the service's into m_vecTitleField and
 * picks a view's columns from there. The tests share theConfig and the work copy, so each sets the
 * list or file it depends on before using it.
 */
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/TitleFieldFile.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// The fields are spliced in as raw XML without escaping, which lets a test pass damaged or
// incomplete entries.
QByteArray FileWith(const QByteArray& fields, const QByteArray& version = "V9")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Root><ConfigVersion Version=\"" + version +
           "\"/><AllFieldInfo>" + fields + "</AllFieldInfo></Root>";
}

// By default the column is offered in all five views, shown in none and without positions. Members
// not set here keep the defaults of TitleFieldInfo.
TitleFieldInfo Column(const QString& key, int show = 0, const QString& views = "11111", const QString& order = "")
{
    TitleFieldInfo column;
    column.FieldNameEN = key;
    column.FieldNameCN = key + "名";
    column.bShow = show;
    column.strVisible = views;
    column.OrderIndex = order;
    return column;
}

QString WorkCopy()
{
    return theCommonTool.GetAppDataWorkPath() + "/TitleField.xml";
}

}  // namespace

TEST(ColumnDictionaryFile, DamagedEntriesStopTheReadWithTheResetVersion)
{
    struct Case {
        const char* name;
        QByteArray fields;
        int result;
        const char* version;
        size_t kept;
    };
    const QByteArray good = R"(<Field FieldNameEN="a" strVisible="10100" bShow="5" OrderIndex="001002"/>)";
    const Case cases[] = {
        {"valid", good + good, 0, "V9", 2},
        {"a 2 in strVisible", good + R"(<Field FieldNameEN="b" strVisible="12000"/>)" + good, -666, "V1.0.0.5", 1},
        {"bShow above 100", good + R"(<Field FieldNameEN="b" strVisible="1" bShow="101"/>)", -666, "V1.0.0.5", 1},
        {"no strVisible", R"(<Field FieldNameEN="b"/>)" + good, 0, "V1.0.0.5", 2},
    };
    for (const Case& c : cases) {
        QString version;
        // Starts with one element, so two kept entries must give a size of 3; a Parse that cleared
        // the list would give 2.
        std::vector<TitleFieldInfo> fields(1);  // appended to
        EXPECT_EQ(TitleFieldFile::Parse(FileWith(c.fields), version, fields), c.result) << c.name;
        EXPECT_EQ(version, QString::fromUtf8(c.version)) << c.name;
        EXPECT_EQ(fields.size(), c.kept + 1) << c.name;
    }
    // Starts non-empty so that the final check shows Parse clearing it for malformed text.
    QString version = "old";
    std::vector<TitleFieldInfo> fields;
    TitleFieldFile::Parse(FileWith(R"(<Field FieldNameEN="b"/>)"), version, fields);
    // Without strVisible a column is offered in no view.
    EXPECT_EQ(fields[0].strVisible, QStringLiteral("00000"));
    // Malformed text also returns 0, so the empty version is what tells it from a good file.
    EXPECT_EQ(TitleFieldFile::Parse("not xml", version, fields), 0);
    EXPECT_EQ(version, QString());
}

TEST(ColumnDictionaryFile, WritesEveryAttributeInOrderAndSkipsADamagedList)
{
    TitleFieldInfo column = Column("invoiceCode", 6, "01100", "005007");
    column.CategoryID = 2;
    column.CategoryCN = "票面";
    column.bVisible = 31;
    // The digits 77 occur in no other value here, so their absence from the text shows that the id
    // is not written.
    column.id = 77;
    theConfig.WriteTitleFieldXml({column}, "V2");
    QFile file(WorkCopy());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // Closed before the same file is written again and removed further down.
    file.close();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.toStdString();
    EXPECT_NE(text.indexOf(R"(<Field FieldNameCN="invoiceCode名" FieldNameEN="invoiceCode" CategoryID="2" CategoryCN="票面" bShow="6" bVisible="31" strVisible="01100" OrderIndex="005007"/>)"),
              -1)
        << text.toStdString();
    EXPECT_EQ(text.indexOf("77"), -1);

    QString version;
    std::vector<TitleFieldInfo> read;
    EXPECT_EQ(theConfig.ReadTitleFieldXml(version, read), 0);
    EXPECT_EQ(version, QStringLiteral("V2"));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].CategoryCN, QStringLiteral("票面"));

    // A bShow of 101 is over the limit of 100, and one such column makes the writer refuse the
    // whole list.
    theConfig.WriteTitleFieldXml({Column("x", 101)}, "V3");
    // Reading appends, so the list must be emptied before each new read.
    read.clear();
    theConfig.ReadTitleFieldXml(version, read);
    EXPECT_EQ(version, QStringLiteral("V2"));  // the damaged list did not replace the file

    // A missing work copy reads like malformed text: no version, no columns.
    ASSERT_TRUE(QFile::remove(WorkCopy()));
    read.clear();
    EXPECT_EQ(theConfig.ReadTitleFieldXml(version, read), 0);
    EXPECT_EQ(version, QString());
    EXPECT_TRUE(read.empty());
}

// A column text may hold characters XML cannot carry (a UTF-16 file or an answer can bring a lone
// surrogate). The file written holds U+FFFD in their place, and every column and the version read
// back as they were written, the columns after the faulty one included.
TEST(ColumnDictionaryFile, CharactersXmlCannotCarryAreWrittenAsReplacementsAndReadBack)
{
    const QString replacement(QChar::ReplacementCharacter);
    // A character above U+FFFF takes two UTF-16 units; as a proper pair it must not be mistaken
    // for two lone surrogates.
    const QString pair = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* what;
        QString text;
        QString written;
    };
    const Case cases[] = {
        {"lone high surrogate", QStringLiteral("名") + QChar(0xDB4D) + QStringLiteral("称"), QStringLiteral("名") + replacement + QStringLiteral("称")},
        {"lone low surrogate at the end", QStringLiteral("a") + QChar(0xDC00), QStringLiteral("a") + replacement},
        {"surrogates in the wrong order", QString(QChar(0xDC00)) + QChar(0xD83D), replacement + replacement},
        {"control characters", QStringLiteral("a") + QChar(0x1) + QChar(0x1B) + QChar(0x0), QStringLiteral("a") + replacement + replacement + replacement},
        {"U+FFFE and U+FFFF", QString(QChar(0xFFFE)) + QChar(0xFFFF), replacement + replacement},
        {"a whole pair, tab and line ends stay", pair + QStringLiteral("\t\r\n末"), pair + QStringLiteral("\t\r\n末")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The faulty column sits in the middle, and the one after it has its own values, so a file
        // cut short at the fault would show.
        std::vector<TitleFieldInfo> columns = {Column("first"), Column("faulty"), Column("after", 3, "10101", "002001")};
        columns[1].FieldNameCN = c.text;
        columns[1].CategoryCN = c.text;
        const QByteArray text = TitleFieldFile::Serialize("V7", columns);
        QString version;
        std::vector<TitleFieldInfo> read;
        ASSERT_EQ(TitleFieldFile::Parse(text, version, read), 0) << text.toStdString();
        EXPECT_EQ(version, QStringLiteral("V7"));
        ASSERT_EQ(read.size(), 3u) << text.toStdString();
        EXPECT_EQ(read[1].FieldNameCN, c.written);
        EXPECT_EQ(read[1].CategoryCN, c.written);
        EXPECT_EQ(read[2].FieldNameEN, QStringLiteral("after"));
        EXPECT_EQ(read[2].OrderIndex, QStringLiteral("002001"));
        // What was written is written again byte for byte.
        EXPECT_EQ(TitleFieldFile::Serialize(version, read), text);
    }

    // The fuzzer's road: a UTF-16 file whose column text holds a lone surrogate, read and written
    // to the work copy, reads back whole.
    QString file = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><Root><ConfigVersion Version=\"V8\"/><AllFieldInfo>");
    // The fault is in column 3 of 0 to 16, so 13 more columns follow it and must survive.
    for (int i = 0; i < 17; ++i)
        file += QStringLiteral("<Field FieldNameEN=\"k%1\" FieldNameCN=\"%2\" strVisible=\"11111\"/>")
                    .arg(i)
                    .arg(i == 3 ? QStringLiteral("列") + QChar(0xDB4D) : QStringLiteral("列"));
    file += QStringLiteral("</AllFieldInfo></Root>");
    // utf16() gives the units in host byte order, two bytes each. The FF FE mark put in front
    // below declares little-endian, so the two agree on a little-endian host.
    const QByteArray utf16(reinterpret_cast<const char*>(file.utf16()), file.size() * 2);
    QString version;
    std::vector<TitleFieldInfo> fields;
    ASSERT_EQ(TitleFieldFile::Parse(QByteArray("\xFF\xFE", 2) + utf16, version, fields), 0);
    ASSERT_EQ(fields.size(), 17u);
    ASSERT_EQ(fields[3].FieldNameCN, QStringLiteral("列") + QChar(0xDB4D));  // the reader passes it on
    // The replacement happens on this write: the list in memory still holds the lone surrogate,
    // the file read back holds U+FFFD.
    ASSERT_TRUE(TitleFieldFile::Write(WorkCopy(), version, fields));
    QString readVersion;
    std::vector<TitleFieldInfo> read;
    EXPECT_EQ(TitleFieldFile::Read(WorkCopy(), readVersion, read), 0);
    EXPECT_EQ(readVersion, QStringLiteral("V8"));
    ASSERT_EQ(read.size(), 17u);
    EXPECT_EQ(read[3].FieldNameCN, QStringLiteral("列") + replacement);
    EXPECT_EQ(read[16].FieldNameEN, QStringLiteral("k16"));
}

TEST(ColumnDictionary, MergeKeepsLocalChoicesAndGivesNewColumnsDefaults)
{
    TitleFieldInfo local = Column("invoiceCode", 6, "00000", "003004005006");
    local.bVisible = 9;
    local.FieldNameCN = "旧名";
    TitleFieldInfo service = Column("invoiceCode", 0, "11010");
    service.FieldNameCN = "发票代码";
    service.CategoryID = 4;
    // The service's list decides which columns exist and in what order: "dropped" is only local
    // and disappears, "newOne" comes first. For a column in both, names, category and strVisible
    // come from the service, while bShow, bVisible and OrderIndex stay local.
    theConfig.MergeTitleFields({local, Column("dropped", 1)}, {Column("newOne"), service});
    const auto& merged = theConfig.m_vecTitleField;
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].bShow, 0);
    EXPECT_EQ(merged[0].bVisible, 31);
    // Positions are three digits each, so a new column gets 999 in every slot and sorts behind
    // placed ones.
    EXPECT_EQ(merged[0].OrderIndex, QStringLiteral("999999999999"));
    EXPECT_EQ(merged[1].FieldNameCN, QStringLiteral("发票代码"));
    EXPECT_EQ(merged[1].strVisible, QStringLiteral("11010"));
    EXPECT_EQ(merged[1].CategoryID, 4);
    EXPECT_EQ(merged[1].bShow, 6);
    EXPECT_EQ(merged[1].bVisible, 9);
    EXPECT_EQ(merged[1].OrderIndex, QStringLiteral("003004005006"));
}

TEST(ColumnDictionary, VisibleColumnsOfAViewInPositionOrder)
{
    // For view 2 the second character of strVisible says whether the column is offered, bit 2 of
    // bShow whether it is shown, and the second three digits of OrderIndex where it stands.
    // "notOffered" has 0 there and "short" has no second character, so both are left out; "hidden"
    // is offered but has only bit 1.
    theConfig.m_vecTitleField = {Column("shown", 2, "01", "005007"), Column("hidden", 1, "01", "005009"),
                                 Column("notOffered", 2, "10", "001001"), Column("short", 2, "1", "001001")};
    int maxOrder = -1;
    auto columns = theConfig.GetVisibleTitleFields(2, maxOrder);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].FieldNameEN, QStringLiteral("shown"));
    // The result is reduced to the one view: bShow 2 becomes 1, and "005007" becomes "007".
    EXPECT_EQ(columns[0].bShow, 1);
    EXPECT_EQ(columns[0].OrderIndex, QStringLiteral("007"));
    EXPECT_EQ(columns[0].bVisible, 1);
    EXPECT_EQ(columns[1].bShow, 0);
    EXPECT_EQ(maxOrder, 7);  // the hidden column at 9 does not count

    // Equal positions: the exchange sort turns A, B (both 2) and C (1) into C, B, A.
    theConfig.m_vecTitleField = {Column("A", 1, "1", "002"), Column("B", 1, "1", "002"), Column("C", 1, "1", "001")};
    // A against B is equal and stays, A against C swaps, giving C, B, A; B against A is equal
    // again. A stable sort would give C, A, B, so replacing the sort would change the order users
    // see.
    columns = theConfig.GetVisibleTitleFields(1, maxOrder);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].FieldNameEN + columns[1].FieldNameEN + columns[2].FieldNameEN, QStringLiteral("CBA"));
    EXPECT_EQ(maxOrder, 2);
}

TEST(FeeTypes, FirstMatchingFeeTypeWinsAndOthersFallBack)
{
    // The third rule's word contains the second's, so a seller name with the longer word fits both
    // and the order of the list decides.
    theConfig.m_vecFeeType = {
        {"办公费", {{"发票类型", "invoiceType", {"1", "4"}}}},
        {"差旅费", {{"销方名称", "salesName", {"航空"}}}},
        {"交通费", {{"销方名称", "salesName", {"航空公司"}}, {"发票类型", "invoiceType", {"x"}}}},
    };
    // Builds an invoice with a type code and a single named field, the two things the rules look
    // at.
    const auto invoice = [](int type, const QString& fieldName, const QString& value) {
        InvoiceInfo info;
        info.invoiceTypeCode = type;
        InvFieldInfo field;
        field.FieldName = fieldName;
        field.strValue = value;
        info.val.push_back(field);
        return info;
    };
    EXPECT_EQ(theConfig.GetInvoiceFeeType(invoice(4, "", "")), QStringLiteral("办公费"));
    // The seller name contains the second rule's word, and a part of the text is enough for a
    // match.
    EXPECT_EQ(theConfig.GetInvoiceFeeType(invoice(10, "销方名称", "东方航空公司")), QStringLiteral("差旅费"));
    // Same text under another field name: no rule looks at that field and type 10 is in no list,
    // so the fallback applies.
    EXPECT_EQ(theConfig.GetInvoiceFeeType(invoice(10, "购方名称", "东方航空公司")), QStringLiteral("其他费"));
    EXPECT_EQ(theConfig.GetInvoiceFeeType(invoice(0, "", "")), QStringLiteral("交通费"));  // "x" counts as type 0
    theConfig.m_vecFeeType = {{"任意", {{"销方名称", "", {""}}}}};
    EXPECT_EQ(theConfig.GetInvoiceFeeType(invoice(3, "销方名称", "甲")), QStringLiteral("任意"));
    theConfig.m_vecFeeType.clear();
    // Type 4 matched a rule earlier; with no rules left it gets the fallback.
    EXPECT_EQ(theConfig.GetInvoiceFeeType(invoice(4, "", "")), QStringLiteral("其他费"));
}
