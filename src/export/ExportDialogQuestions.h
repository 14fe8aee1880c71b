#pragma once
// The export questions asked with the program's own dialogs, each run modally without a parent.

#include "export/ExportQuestions.h"

class ExportDialogQuestions : public ExportQuestions
{
public:
    std::optional<ExportSaveAnswer> AskSaveTarget() override;
    std::optional<ExportFileChoice> AskFileChoice(const QString& caption, const QString& buttonText) override;
};
