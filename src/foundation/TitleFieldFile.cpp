/*
 * Reads and writes the column dictionary as XML. Parse and Read differ only in where the text
 * comes from; both pass through ReadDocument, which appends columns and reports damage through the
 * version and the return code. Serialize and Write share BuildDocument, and reading and writing
 * use the same name constants, so a renamed constant changes both directions and files written
 * earlier no longer match.
 */
#include "foundation/TitleFieldFile.h"

#include "foundation/XmlTree.h"

namespace {

const QString kBasicInfo = QStringLiteral("BasicInfo");
const QString kConfigVersion = QStringLiteral("ConfigVersion");
const QString kVersion = QStringLiteral("Version");
const QString kAllFieldInfo = QStringLiteral("AllFieldInfo");
const QString kField = QStringLiteral("Field");
const QString kFieldNameCN = QStringLiteral("FieldNameCN");
const QString kFieldNameEN = QStringLiteral("FieldNameEN");
const QString kCategoryID = QStringLiteral("CategoryID");
const QString kCategoryCN = QStringLiteral("CategoryCN");
const QString kShow = QStringLiteral("bShow");
const QString kVisible = QStringLiteral("bVisible");
const QString kStrVisible = QStringLiteral("strVisible");
const QString kOrderIndex = QStringLiteral("OrderIndex");
// The limit itself is allowed: 100 passes, 101 counts as damage.
constexpr int kHighestShowMask = 100;

// An empty text passes as well, so a caller that minds has to test for it separately.
bool OnlyZerosAndOnes(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char('0') && c != QLatin1Char('1')) return false;
    return true;
}

}  // namespace

namespace TitleFieldFile {

namespace {

int ReadDocument(const XmlDocument& document, QString& version, std::vector<TitleFieldInfo>& fields)
{
    // Only the version is reset; fields keeps what it held, so a vector used twice would list its
    // columns twice.
    version.clear();
    if (document.isEmpty()) return 0;
    const XmlElement& root = *document.rootOrNull();
    if (const XmlElement* versionElement = root.child(kConfigVersion))
        version = versionElement->attribute(kVersion);
    for (const XmlElement* list : root.children(kAllFieldInfo)) {
        for (const XmlElement* element : list->children(kField)) {
            TitleFieldInfo field;
            field.FieldNameCN = element->attribute(kFieldNameCN);
            field.FieldNameEN = element->attribute(kFieldNameEN);
            field.CategoryCN = element->attribute(kCategoryCN);
            field.strVisible = element->attribute(kStrVisible);
            field.OrderIndex = element->attribute(kOrderIndex);
            field.CategoryID = element->intAttribute(kCategoryID);
            field.bShow = element->intAttribute(kShow);
            field.bVisible = element->intAttribute(kVisible);
            // A mild damage: reading goes on and can still return 0, so the version alone tells
            // the caller. It was read before this loop, so no later entry overwrites the mark.
            if (field.strVisible.isEmpty()) {
                version = kDamagedVersion;
                field.strVisible = QStringLiteral("00000");
            }
            // Ends the whole reading, not just this entry: with the third of five entries at
            // "01020", two columns are added and the last two are never looked at.
            if (field.bShow > kHighestShowMask || !OnlyZerosAndOnes(field.strVisible)) {
                version = kDamagedVersion;
                return kDamaged;
            }
            fields.push_back(std::move(field));
        }
    }
    return 0;
}

}  // namespace

// Malformed text also ends in 0, so a caller has to look at the version to notice it.
int Parse(const QByteArray& text, QString& version, std::vector<TitleFieldInfo>& fields)
{
    XmlDocument document;
    document.parse(text);
    return ReadDocument(document, version, fields);
}

int Read(const QString& path, QString& version, std::vector<TitleFieldInfo>& fields)
{
    // A missing file loads as an empty document, like malformed text.
    XmlDocument document;
    document.load(path);
    return ReadDocument(document, version, fields);
}

bool HasDamagedEntry(const std::vector<TitleFieldInfo>& fields)
{
    for (const TitleFieldInfo& field : fields)
        if (field.bShow > kHighestShowMask) return true;
    return false;
}

namespace {

// The id gets no attribute, so a column written and read back has id 0 again.
XmlDocument BuildDocument(const QString& version, const std::vector<TitleFieldInfo>& fields)
{
    XmlDocument document;
    XmlElement& root = document.setRoot(kBasicInfo);
    root.appendChild(kConfigVersion).setAttribute(kVersion, version);
    XmlElement& list = root.appendChild(kAllFieldInfo);
    for (const TitleFieldInfo& field : fields) {
        XmlElement& element = list.appendChild(kField);
        element.setAttribute(kFieldNameCN, field.FieldNameCN);
        element.setAttribute(kFieldNameEN, field.FieldNameEN);
        element.setAttribute(kCategoryID, field.CategoryID);
        element.setAttribute(kCategoryCN, field.CategoryCN);
        element.setAttribute(kShow, field.bShow);
        element.setAttribute(kVisible, field.bVisible);
        element.setAttribute(kStrVisible, field.strVisible);
        element.setAttribute(kOrderIndex, field.OrderIndex);
    }
    return document;
}

}  // namespace

QByteArray Serialize(const QString& version, const std::vector<TitleFieldInfo>& fields)
{
    // Damage is not checked here: a bShow of 101 goes out as it is, and Parse answers that text
    // with kDamaged.
    return BuildDocument(version, fields).serialize();
}

bool Write(const QString& path, const QString& version, const std::vector<TitleFieldInfo>& fields)
{
    // Tested before saving, so a damaged list leaves the earlier file in place.
    if (HasDamagedEntry(fields)) return false;
    return BuildDocument(version, fields).save(path);
}

}  // namespace TitleFieldFile
