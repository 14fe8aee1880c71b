#pragma once
// The start-up data load of the document, as the sequence of steps it is: log switches, the
// column list file merged with the service's column list, the two field dictionaries, tax
// rates, the settings file with its scanner settings, export templates, the company's settings
// set, the companies with the departments of the user's own company, and last the signed-in user's company and
// department names. No step stops the load or shows a message; a failed request leaves its part
// as the local files have it, or unfilled.

#include "foundation/InvFieldInfo.h"

#include <QString>
#include <functional>
#include <vector>

class StartupDataLoad
{
public:
    // The placeholder version of a field-definition file that does not exist.
    static const QString kMissingFileVersion;

    StartupDataLoad();

    // Runs every step in order.
    void run();
    // Names of the steps, in the order they run.
    std::vector<QString> stepNames() const;
    // The column list's version as the service reported it; empty when it reported none.
    QString titleVersion() const { return m_titleVersion; }

    // The document's clean-up when the main window closes: the column list written back with
    // the service's version (empty when it reported none, so the next start merges again), the
    // temporary work folder deleted.
    static void Finish(const QString& titleVersion);

    // Sorts the fields of every type by their sort number, ascending; fields without a number
    // (0) go after all others.
    static void SortFieldsBySortNumber(std::vector<InvTypeInfo>& types);
    // The signed-in user's company and department names from the loaded companies and
    // departments; the last match wins, no match keeps the old names.
    static void FillUserCompanyAndDepartment();

private:
    struct Step
    {
        QString name;
        std::function<void()> action;
    };
    using DictionaryReader = void (*)(QString& version, std::vector<InvTypeInfo>& types);
    using DictionaryWriter = void (*)(QString version, std::vector<InvTypeInfo> types);
    using DictionaryRequest = std::function<int(const QString& localVersion, std::vector<InvTypeInfo>& types,
                                                QString& serviceVersion)>;

    void add(const QString& name, std::function<void()> action);
    void log(const QString& text) const;
    void loadColumnList();
    void loadFieldDictionary(const QString& fileName, DictionaryReader read, const DictionaryRequest& request,
                             DictionaryWriter write, std::vector<InvTypeInfo>& target);

    std::vector<Step> m_steps;
    QString m_titleVersion;
};
