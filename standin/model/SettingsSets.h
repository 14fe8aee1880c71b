#pragma once
// Settings sets of the organisations (check switches, input switches, black lists, fee types)
// and their export templates.

#include <map>
#include <string>
#include <vector>

namespace standin::model {

// The fee types every company has: the trips and the subsidy of travel bills. A new settings set
// starts with them; they can be given rules but keep their names.
inline constexpr const char* kBuiltInFeeTypes = R"([{"key":"异地交通费","value":[]},{"key":"差旅补贴","value":[]}])";

struct SettingsSet {
    int setId = 0;
    int orgId = 0;
    // Switches by their wire names ("disHead", "payeeSwitch", …); missing ones read 0.
    std::map<std::string, int> switches;
    std::string checkCrossYear;  // "MM-DD" or empty
    std::string orgBlacklist;    // entries joined by ","
    std::string goodsBlacklist;
    std::string feeTypelist = kBuiltInFeeTypes;  // the fee-type list text as the program sent it
};

struct ExportTemplate {
    int id = 0;
    int orgId = 0;  // 0: a template shared by every company, which none may change
    int isWhat = 1;
    std::string name;
    std::string invTypeList;
    std::string templateText;  // "key#caption" joined by ","
    int isByGoodsExport = 0;
    std::string exportRules;
};

class SettingsSetTable {
public:
    // Stores the set under a new id (or its own when set) and returns the id.
    int add(SettingsSet set);
    SettingsSet* find(int setId);
    const SettingsSet* find(int setId) const;
    bool remove(int setId);

    // Stores (id 0: adds) a template; its id.
    int saveTemplate(ExportTemplate exportTemplate);
    const ExportTemplate* findTemplate(int id) const;
    bool removeTemplate(int id);
    std::vector<ExportTemplate> templatesOf(int orgId, int isWhat) const;
    // What a company is offered: its own templates and the shared ones (orgId 0), by id.
    std::vector<ExportTemplate> templatesOffered(int orgId, int isWhat) const;

    // The names of the fee types of a fee-type list text.
    static std::vector<std::string> FeeTypeNames(const std::string& feeTypelist);
    // The list text with every fee type named oldName renamed; unchanged when it is no list.
    static std::string RenameFeeType(const std::string& feeTypelist, const std::string& oldName,
                                     const std::string& newName);

private:
    std::map<int, SettingsSet> m_sets;
    std::map<int, ExportTemplate> m_templates;
    int m_nextSetId = 300;
    int m_nextTemplateId = 1;
};

}  // namespace standin::model
