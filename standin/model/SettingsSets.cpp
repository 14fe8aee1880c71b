/*
 * Stores settings sets and export templates in two maps keyed by id, each with its own counter for
 * new ids, and reads or rewrites the fee-type list that a set holds as JSON text. Storing under an
 * id already in use replaces the earlier entry. The fee-type functions are static and work on the
 * text alone, so a caller has to store a renamed list back into its set.
 */
#include "standin/model/SettingsSets.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace standin::model {

int SettingsSetTable::add(SettingsSet set)
{
    if (set.setId == 0) set.setId = m_nextSetId;
    // Keeps the next id above every id stored so far: the first new set gets 300, storing a set
    // with its own id 500 moves the counter to 501, and one with id 7 leaves it alone.
    m_nextSetId = std::max(m_nextSetId, set.setId + 1);
    const int id = set.setId;
    m_sets[id] = std::move(set);
    return id;
}

SettingsSet* SettingsSetTable::find(int setId)
{
    // The pointer leads into the map's own entry, so changes made through it are changes of the
    // stored set. Adding other sets leaves it valid; removing this one ends it.
    auto it = m_sets.find(setId);
    return it == m_sets.end() ? nullptr : &it->second;
}

const SettingsSet* SettingsSetTable::find(int setId) const
{
    auto it = m_sets.find(setId);
    return it == m_sets.end() ? nullptr : &it->second;
}

bool SettingsSetTable::remove(int setId)
{
    return m_sets.erase(setId) != 0;
}

int SettingsSetTable::saveTemplate(ExportTemplate exportTemplate)
{
    if (exportTemplate.id == 0) exportTemplate.id = m_nextTemplateId;
    // Same numbering as for the sets, starting at 1.
    m_nextTemplateId = std::max(m_nextTemplateId, exportTemplate.id + 1);
    const int id = exportTemplate.id;
    m_templates[id] = std::move(exportTemplate);
    return id;
}

const ExportTemplate* SettingsSetTable::findTemplate(int id) const
{
    auto it = m_templates.find(id);
    return it == m_templates.end() ? nullptr : &it->second;
}

bool SettingsSetTable::removeTemplate(int id)
{
    return m_templates.erase(id) != 0;
}

std::vector<ExportTemplate> SettingsSetTable::templatesOf(int orgId, int isWhat) const
{
    std::vector<ExportTemplate> list;
    for (const auto& [id, exportTemplate] : m_templates)
        if (exportTemplate.orgId == orgId && exportTemplate.isWhat == isWhat) list.push_back(exportTemplate);
    return list;
}

std::vector<ExportTemplate> SettingsSetTable::templatesOffered(int orgId, int isWhat) const
{
    std::vector<ExportTemplate> list;
    for (const auto& [id, exportTemplate] : m_templates)
        if ((exportTemplate.orgId == orgId || exportTemplate.orgId == 0) && exportTemplate.isWhat == isWhat)
            list.push_back(exportTemplate);
    return list;
}

std::vector<std::string> SettingsSetTable::FeeTypeNames(const std::string& feeTypelist)
{
    std::vector<std::string> names;
    // Text that is no JSON array gives an empty list. An element without a "key" string still adds
    // an empty name, so positions match the array.
    for (const QJsonValue& element : QJsonDocument::fromJson(QByteArray::fromStdString(feeTypelist)).array())
        names.push_back(element.toObject().value("key").toString().toStdString());
    return names;
}

std::string SettingsSetTable::RenameFeeType(const std::string& feeTypelist, const std::string& oldName,
                                            const std::string& newName)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(feeTypelist));
    if (!document.isArray()) return feeTypelist;
    QJsonArray renamed;
    for (const QJsonValue& element : document.array()) {
        // A copy of the element, in which only "key" is replaced, so the rules under "value"
        // survive the rename.
        QJsonObject feeType = element.toObject();
        if (feeType.value("key").toString().toStdString() == oldName) feeType.insert("key", QString::fromStdString(newName));
        renamed.append(feeType);
    }
    // Compact output drops whitespace, so the text can differ from the input even when no name
    // matched.
    return QJsonDocument(renamed).toJson(QJsonDocument::Compact).toStdString();
}

}  // namespace standin::model
