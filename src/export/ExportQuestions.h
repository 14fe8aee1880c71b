#pragma once
// What an export command asks the user before it starts: where and as what to export (the save
// dialog), and which files of each invoice go into an image or PDF export (the selection
// dialog). The program answers through the real dialogs (ExportDialogQuestions); tests script
// the answers.

#include "foundation/ExportSaveAnswer.h"

#include <QString>
#include <optional>

// The selection dialog's three choices.
struct ExportFileChoice
{
    bool bInvoice = false;  // 发票
    bool bAnnex = false;    // 附件
    bool bVoucher = false;  // 凭证
};

class ExportQuestions
{
public:
    virtual ~ExportQuestions() = default;

    // The accepted save dialog's answer; nothing when the user cancelled.
    virtual std::optional<ExportSaveAnswer> AskSaveTarget() = 0;
    // The accepted selection dialog's choices under that caption and action-button text;
    // nothing when the user cancelled.
    virtual std::optional<ExportFileChoice> AskFileChoice(const QString& caption, const QString& buttonText) = 0;
};
