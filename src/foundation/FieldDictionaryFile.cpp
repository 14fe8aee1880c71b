/*
 * Turns field dictionaries into an XML tree and back. Serialize and Write share BuildDocument,
 * Parse and Read share ReadDocument, so text in memory and a file on disk have one form. Both
 * directions walk the same three levels, type, field and detail, and use the same name constants,
 * so changing a constant's text changes both sides at once and leaves that name in files already
 * written unfound. The functions keep no state between calls.
 */
#include "foundation/FieldDictionaryFile.h"

#include "foundation/XmlTree.h"

namespace {

const QString kBasicInfo = QStringLiteral("BasicInfo");
const QString kConfigVersion = QStringLiteral("ConfigVersion");
const QString kVersion = QStringLiteral("Version");
const QString kInvoiceInfo = QStringLiteral("InvoiceInfo");
const QString kInvoiceTypeName = QStringLiteral("InvoiceTypeName");
const QString kInvoiceTypeIndex = QStringLiteral("InvoiceTypeIndex");
const QString kField = QStringLiteral("Field");
const QString kFieldDetail = QStringLiteral("FieldDetail");
const QString kFieldName = QStringLiteral("FieldName");
const QString kCloudName = QStringLiteral("CloudName");
const QString kEditShow = QStringLiteral("bEditShow");
const QString kImperSort = QStringLiteral("nImperSort");

// Serves fields and details alike because both structs spell these four members the same. Members
// not named here keep their defaults.
template <typename Entry>
void ReadEntry(const XmlElement& element, Entry& entry)
{
    entry.FieldName = element.attribute(kFieldName);
    entry.CloudName = element.attribute(kCloudName);
    entry.bEditShow = element.intAttribute(kEditShow);
    entry.nImperSort = element.intAttribute(kImperSort);
}

// Must set the same four attributes ReadEntry fetches: one added on a single side is lost on the
// round trip.
template <typename Entry>
void WriteEntry(XmlElement& element, const Entry& entry)
{
    element.setAttribute(kFieldName, entry.FieldName);
    element.setAttribute(kCloudName, entry.CloudName);
    element.setAttribute(kEditShow, entry.bEditShow);
    element.setAttribute(kImperSort, entry.nImperSort);
}

XmlDocument BuildDocument(const QString& version, const std::vector<InvTypeInfo>& types)
{
    XmlDocument document;
    XmlElement& root = document.setRoot(kBasicInfo);
    // ConfigVersion goes in before the types because ReadDocument starts behind it; a type placed
    // ahead of it would be lost on reading.
    root.appendChild(kConfigVersion).setAttribute(kVersion, version);
    for (const InvTypeInfo& type : types) {
        XmlElement& typeElement = root.appendChild(kInvoiceInfo);
        typeElement.setAttribute(kInvoiceTypeName, type.InvoiceTypeName);
        typeElement.setAttribute(kInvoiceTypeIndex, type.InvoiceTypeIndex);
        for (const InvFieldInfo& field : type.vecField) {
            XmlElement& fieldElement = typeElement.appendChild(kField);
            WriteEntry(fieldElement, field);
            for (const InvFieldDetail& detail : field.vecDetail)
                WriteEntry(fieldElement.appendChild(kFieldDetail), detail);
        }
    }
    return document;
}

// Reading two files into one vector joins their types, while the version ends up as that of the
// last file read.
void ReadDocument(const XmlDocument& document, QString& version, std::vector<InvTypeInfo>& types)
{
    version.clear();
    // An empty document leaves here with the version already cleared, before the root pointer is
    // dereferenced.
    if (document.isEmpty())
        return;
    const XmlElement& root = *document.rootOrNull();
    const std::size_t versionIndex = root.childIndex(kConfigVersion);
    std::size_t firstType = 0;
    // An index at or past the child count means there is no ConfigVersion: the version stays empty
    // and reading starts at child 0. With ConfigVersion at index 0, as BuildDocument writes it,
    // reading starts at 1.
    if (versionIndex < root.children().size()) {
        version = root.children()[versionIndex].attribute(kVersion);
        firstType = versionIndex + 1;
    }
    for (std::size_t i = firstType; i < root.children().size(); ++i) {
        const XmlElement& typeElement = root.children()[i];
        // The loop goes by index so it can start behind the version; it therefore meets children
        // of other names too and has to skip them itself.
        if (typeElement.name() != kInvoiceInfo)
            continue;
        InvTypeInfo type;
        type.InvoiceTypeName = typeElement.attribute(kInvoiceTypeName);
        type.InvoiceTypeIndex = typeElement.intAttribute(kInvoiceTypeIndex);
        for (const XmlElement* fieldElement : typeElement.children(kField)) {
            InvFieldInfo field;
            ReadEntry(*fieldElement, field);
            for (const XmlElement* detailElement : fieldElement->children(kFieldDetail)) {
                InvFieldDetail detail;
                ReadEntry(*detailElement, detail);
                field.vecDetail.push_back(std::move(detail));
            }
            type.vecField.push_back(std::move(field));
        }
        types.push_back(std::move(type));
    }
}

}  // namespace

namespace FieldDictionaryFile {

void Parse(const QByteArray& text, QString& version, std::vector<InvTypeInfo>& types)
{
    XmlDocument document;
    document.parse(text);
    ReadDocument(document, version, types);
}

void Read(const QString& path, QString& version, std::vector<InvTypeInfo>& types)
{
    // A missing file loads as an empty document, like malformed text.
    XmlDocument document;
    document.load(path);
    ReadDocument(document, version, types);
}

QByteArray Serialize(const QString& version, const std::vector<InvTypeInfo>& types)
{
    return BuildDocument(version, types).serialize();
}

bool Write(const QString& path, const QString& version, const std::vector<InvTypeInfo>& types)
{
    return BuildDocument(version, types).save(path);
}

}  // namespace FieldDictionaryFile
