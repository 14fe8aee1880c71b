#pragma once
// The file form of a field dictionary ("InvoiceField.xml", "InvoiceAnnexField.xml"):
// BasicInfo > ConfigVersion(Version), InvoiceInfo(InvoiceTypeName, InvoiceTypeIndex) >
// Field(FieldName, CloudName, bEditShow, nImperSort) > FieldDetail(the same four).
// Values, second captions and parent fields are not stored.

#include "foundation/InvFieldInfo.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace FieldDictionaryFile {

// Appends the types of the text to `types` and sets the version; malformed text gives an
// empty version and no types. Types written before ConfigVersion are not read.
void Parse(const QByteArray& text, QString& version, std::vector<InvTypeInfo>& types);
void Read(const QString& path, QString& version, std::vector<InvTypeInfo>& types);

QByteArray Serialize(const QString& version, const std::vector<InvTypeInfo>& types);
// Replaces the file; a file that cannot be written stays as it was.
bool Write(const QString& path, const QString& version, const std::vector<InvTypeInfo>& types);

}  // namespace FieldDictionaryFile
