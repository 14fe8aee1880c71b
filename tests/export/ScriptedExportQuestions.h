#pragma once
// Export questions answered from a script: the save answer and the file choice a test sets
// (nothing: the user cancelled), with a record of what was asked.

#include "export/ExportQuestions.h"
#include "export/ExportSaveRules.h"
#include "foundation/CGlobalConfig.h"

#include <QStringList>

#include <functional>

class ScriptedExportQuestions : public ExportQuestions
{
public:
    std::optional<ExportSaveAnswer> AskSaveTarget() override
    {
        ++saveAsked;
        if (whenAsked)
            whenAsked();
        return save;
    }
    std::optional<ExportFileChoice> AskFileChoice(const QString& caption, const QString& buttonText) override
    {
        choiceAsked << caption + QLatin1Char('|') + buttonText;
        return choice;
    }

    // The save dialog's answer for a file type, path and PDF mode.
    static ExportSaveAnswer Save(int fileType, const QString& path, int pdfMode = ExportSaveAnswer::PdfUnset,
                                 const ExportModInfo& mod = ExportModInfo())
    {
        ExportSaveAnswer answer;
        answer.nFilterIndex = fileType;
        answer.strPathName = path;
        answer.m_strFileExt = ExportSaveRules::EndingOf(fileType);
        answer.m_nPdfMode = pdfMode;
        answer.m_ExportMod = mod;
        return answer;
    }
    static ExportModInfo Template(const char* types, const char* rules = "", bool byGoods = false)
    {
        ExportModInfo mod;
        mod.name = QStringLiteral("标准导出模板");
        mod.invTypeList = QString::fromUtf8(types);
        mod.exportRules = QString::fromUtf8(rules);
        mod.isByGoodsExport = byGoods;
        return mod;
    }

    std::optional<ExportSaveAnswer> save;
    std::optional<ExportFileChoice> choice = ExportFileChoice{true, false, false};
    int saveAsked = 0;
    QStringList choiceAsked;  // "caption|button" per question
    std::function<void()> whenAsked;
};

// The program's export columns set to one column for a test; the earlier ones come back after.
class ScopedExportColumn
{
public:
    ScopedExportColumn(const char* key, const char* caption) : m_saved(theConfig.m_vecExportField)
    {
        InvFieldInfo column;
        column.CloudName = QString::fromUtf8(key);
        column.strOtherName = QString::fromUtf8(caption);
        theConfig.m_vecExportField = {column};
    }
    ~ScopedExportColumn() { theConfig.m_vecExportField = m_saved; }
    ScopedExportColumn(const ScopedExportColumn&) = delete;
    ScopedExportColumn& operator=(const ScopedExportColumn&) = delete;

private:
    std::vector<InvFieldInfo> m_saved;
};
