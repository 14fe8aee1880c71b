#pragma once
// The file form of the column dictionary ("TitleField.xml"):
// BasicInfo > ConfigVersion(Version), AllFieldInfo > Field(FieldNameCN, FieldNameEN, CategoryID,
// CategoryCN, bShow, bVisible, strVisible, OrderIndex). The service's column id is not stored.

#include "foundation/TitleFieldInfo.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace TitleFieldFile {

// The version a damaged file is given, so that the next start asks the service for every column.
inline const QString kDamagedVersion = QStringLiteral("V1.0.0.5");
constexpr int kDamaged = -666;

// Appends the columns of the text. 0, or kDamaged at the first entry with bShow above 100 or a
// strVisible of other characters than "0" and "1" (that entry is dropped, the ones before stay).
// An entry without strVisible gets "00000" and the version becomes kDamagedVersion.
// Malformed text gives an empty version and no columns.
int Parse(const QByteArray& text, QString& version, std::vector<TitleFieldInfo>& fields);
// A missing or unreadable file reads as malformed text.
int Read(const QString& path, QString& version, std::vector<TitleFieldInfo>& fields);

// True when some entry is damaged (bShow above 100); such a list is never written.
bool HasDamagedEntry(const std::vector<TitleFieldInfo>& fields);
QByteArray Serialize(const QString& version, const std::vector<TitleFieldInfo>& fields);
// Replaces the file; false (file untouched) when it cannot be written.
bool Write(const QString& path, const QString& version, const std::vector<TitleFieldInfo>& fields);

}  // namespace TitleFieldFile
