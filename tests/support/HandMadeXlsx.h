#pragma once
// Small .xlsx packages assembled member by member with libzip, for shapes libxlsxwriter never
// writes: inline strings without a dimension, prefixed namespaces, odd relationships.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace testsupport {

class HandMadeXlsx {
public:
    // Adds a member with its exact text.
    HandMadeXlsx& member(const QString& name, const QByteArray& content);
    // The usual package around one worksheet: content types, relationships and a workbook
    // naming the sheet "Sheet1"; sheetData is the inside of <sheetData>.
    static HandMadeXlsx WithSheetData(const QByteArray& sheetData, const QByteArray& sharedStrings = {},
                                      const QByteArray& styles = {});
    // Writes the package; false when libzip refused.
    bool write(const QString& path) const;

private:
    QList<QPair<QString, QByteArray>> m_members;
};

// An inline-string cell: <c r="ref" t="inlineStr"><is><t>text</t></is></c>.
QByteArray InlineCell(const char* reference, const QString& text);

}  // namespace testsupport
