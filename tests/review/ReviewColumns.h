#pragma once
// Dictionary entries of the review list (view 4) for the review tests, and the dictionary the
// program ships.

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/TitleFieldFile.h"
#include "foundation/TitleFieldInfo.h"

#include <vector>

namespace reimbtest {

// A dictionary entry offered in view 4 at that position.
inline TitleFieldInfo ReviewColumn(const char* key, const char* title, int position, bool shown = true,
                                   int bVisible = 31)
{
    TitleFieldInfo field;
    field.FieldNameEN = QString::fromUtf8(key);
    field.FieldNameCN = QString::fromUtf8(title);
    field.strVisible = QStringLiteral("00010");
    field.bShow = shown ? 8 : 0;
    field.bVisible = bVisible;
    field.OrderIndex = QStringLiteral("000000000%1").arg(shown ? position : 999, 3, 10, QLatin1Char('0'));
    return field;
}

// The column dictionary as the program starts with it (the program folder's "TitleField.xml",
// read as the program reads its work copy of it), in place for as long as the object lives: the
// review list then shows the columns a reviewer sees before choosing any.
class ShippedColumnDictionary
{
public:
    ShippedColumnDictionary() : m_saved(theConfig.m_vecTitleField)
    {
        QString version;
        std::vector<TitleFieldInfo> fields;
        m_read = TitleFieldFile::Read(theCommonTool.GetExePath() + CGlobalConfig::kTitleFieldFile, version, fields) == 0 &&
                 !fields.empty();
        theConfig.m_vecTitleField = std::move(fields);
    }
    ~ShippedColumnDictionary() { theConfig.m_vecTitleField = m_saved; }
    ShippedColumnDictionary(const ShippedColumnDictionary&) = delete;
    ShippedColumnDictionary& operator=(const ShippedColumnDictionary&) = delete;

    bool Read() const { return m_read; }

private:
    std::vector<TitleFieldInfo> m_saved;
    bool m_read = false;
};

}  // namespace reimbtest
