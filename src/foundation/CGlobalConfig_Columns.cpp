// The column dictionary of the invoice lists: its file, the merge with the service's list and
// the columns of one view.
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/TitleFieldFile.h"

#include <utility>

const QString CGlobalConfig::kTitleFieldFile = QStringLiteral("TitleField.xml");

namespace {

QString WorkCopy()
{
    return theCommonTool.GetAppDataWorkPath() + QLatin1Char('/') + CGlobalConfig::kTitleFieldFile;
}

// 31 is binary 11111, one set bit for each of the five views that GetVisibleTitleFields accepts.
constexpr int kNewColumnViews = 31;
const QString kNewColumnOrder = QStringLiteral("999999999999");
constexpr int kDigitsPerView = 3;

}  // namespace

int CGlobalConfig::ReadTitleFieldXml(QString& version, std::vector<TitleFieldInfo>& fields)
{
    return TitleFieldFile::Read(WorkCopy(), version, fields);
}

void CGlobalConfig::WriteTitleFieldXml(std::vector<TitleFieldInfo> fields, QString version)
{
    TitleFieldFile::Write(WorkCopy(), version, fields);
}

// The service's list decides which columns exist and in what order; a local column it lacks is
// dropped. Only bShow, bVisible and OrderIndex come from the local list, from its first entry with
// the same FieldNameEN.
int CGlobalConfig::MergeTitleFields(std::vector<TitleFieldInfo> local, std::vector<TitleFieldInfo> service)
{
    for (TitleFieldInfo& column : service) {
        const TitleFieldInfo* chosen = nullptr;
        for (const TitleFieldInfo& candidate : local) {
            if (candidate.FieldNameEN == column.FieldNameEN) {
                chosen = &candidate;
                break;
            }
        }
        column.bShow = chosen ? chosen->bShow : 0;
        column.bVisible = chosen ? chosen->bVisible : kNewColumnViews;
        column.OrderIndex = chosen ? chosen->OrderIndex : kNewColumnOrder;
    }
    m_vecTitleField = std::move(service);
    return 0;
}

std::vector<TitleFieldInfo> CGlobalConfig::GetVisibleTitleFields(int view, int& maxOrder) const
{
    std::vector<TitleFieldInfo> columns;
    maxOrder = 0;
    // Outside 1..5 the result is empty and maxOrder 0, which also keeps the shift and the string
    // positions below in range.
    if (view < 1 || view > 5) return columns;
    // For view 3 the mask is 4 and offered is 2, so the loop tests character 2 of strVisible, the
    // bit of value 4 in bShow and the digits OrderIndex.mid(6, 3).
    const int mask = 1 << (view - 1);
    const int offered = view - 1;
    for (const TitleFieldInfo& entry : m_vecTitleField) {
        if (entry.strVisible.size() <= offered || entry.strVisible.at(offered) != QLatin1Char('1')) continue;
        TitleFieldInfo column;
        column.FieldNameEN = entry.FieldNameEN;
        column.FieldNameCN = entry.FieldNameCN;
        column.bVisible = 1;
        // An OrderIndex of "001002003" yields "002" for view 2, which the sort compares as 2.
        column.OrderIndex = entry.OrderIndex.mid(kDigitsPerView * offered, kDigitsPerView);
        column.bShow = (entry.bShow & mask) != 0 ? 1 : 0;
        // Hidden columns are returned too, with bShow 0, but do not raise maxOrder.
        if (column.bShow == 1) maxOrder = std::max(maxOrder, column.OrderIndex.toInt());
        columns.push_back(std::move(column));
    }
    // Exchange sort as the column choosers have always ordered: equal positions may swap places
    // relative to the list order, and users know the result.
    for (size_t i = 0; i < columns.size(); ++i)
        for (size_t j = i + 1; j < columns.size(); ++j)
            if (columns[i].OrderIndex.toInt() > columns[j].OrderIndex.toInt()) std::swap(columns[i], columns[j]);
    return columns;
}
