#pragma once
// The rules of the export save dialog apart from its widgets: the names it proposes, the
// template it starts on, what each file type switches on, the columns of the chosen template
// and the test of the one file an export writes.

#include "foundation/ExportModInfo.h"
#include "foundation/ExportSaveAnswer.h"
#include "foundation/InvFieldInfo.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

// Position in the template list of the template last accepted for an Excel or one-file PDF
// export; the next save dialog of the run starts on it.
extern int theExportModIndex;

class ExportSaveRules {
public:
    // "name_YYYYMMDD"; the template name is reduced to a safe file name first.
    static QString TemplateFileName(const QString& templateName, const QDate& date);
    static QString ImageFileName(const QDate& date);       // "发票影像_YYYYMMDD"
    static QString NoTemplateFileName(const QDate& date);  // "未选择模板_YYYYMMDD"

    // The template a new dialog starts on: the remembered one when it is in the list, else the
    // first; -1 for an empty list.
    static int StartTemplateIndex(int remembered, int templateCount);
    // The name a new dialog proposes.
    static QString InitialFileName(const std::vector<ExportModInfo>& templates, int remembered, const QDate& date);

    // What choosing a file type does to the controls beside the type box.
    struct TypeControls {
        bool templateEnabled = false;
        bool multiPageEnabled = false;
        bool multiPageChecked = false;
        bool singlePageEnabled = false;
        bool singlePageChecked = false;
        std::optional<int> pdfMode;  // unset: the mode stays
        bool imageName = false;      // propose "发票影像_…" (else the template's name)
    };
    static TypeControls ForFileType(int fileType);
    // ".xlsx", ".jpg" or ".pdf".
    static QString EndingOf(int fileType);
    // A typed name kept for another file type: an export ending it carries (any type's, in any
    // case) becomes that type's; a name without one stays as typed.
    static QString WithEnding(const QString& name, int fileType);
    // Whether the export of that type and PDF mode writes one file at the chosen path.
    static bool WritesOneFile(int fileType, int pdfMode);

    // The columns of a template for the Excel workers: key, name and caption of each template
    // field; the goods column also gets the goods sub-columns of the dictionary's first invoice
    // type (its field 21) when the dictionary has that field.
    static std::vector<InvFieldInfo> ExportFields(const ExportModInfo& chosen, const std::vector<InvTypeInfo>& dictionary);

    // The one file an export writes at the chosen path, asked about when something is there:
    // Yes records the consent (nothing is deleted here), No keeps the dialog open, and a file or
    // folder that cannot be written is refused with a message. True when the name can be taken.
    static bool CheckOneFileTarget(const QString& chosenPath, const QString& ending, bool* replaceExisting);
};
