#pragma once
// The cells of a reimbursement form that can be edited in place, the text an editor starts with
// on each, and the save of a typed text: one partial bill update to the service and the change
// of the page's bill copy. Knows nothing of widgets.

#include "foundation/ReimbBillInfo.h"

#include <QString>

class ReimbFormCellSaver
{
public:
    // How the edit ended: a click on the page, or the editor losing the keyboard focus.
    enum class Ending { Click, FocusLoss };

    struct Outcome
    {
        bool sent = false;  // a request went out
        int code = 0;       // the answer's code when one went out: 0 saved, -100 off line
        bool saved() const { return sent && code == 0; }
    };

    // One of the seven keys the forms enter for editable cells.
    static bool IsEditableKey(const QString& key);
    // A trip purpose or other information of exactly one blank counts as empty: the bill copy
    // with that field emptied when the key names it, else unchanged.
    static ReimbBillInfo WithBlankFieldEmptied(ReimbBillInfo bill, const QString& key);
    // The value an editor placed on the cell shows: the field as stored, the days and the
    // subsidy amount to one decimal.
    static QString EditorText(const ReimbBillInfo& bill, const QString& key);
    // What the service receives in billInfo for the subsidy: days to one decimal, amount and
    // invoice amount to two, the invoice count, no blanks.
    static QString SubsidyText(double days, double amount, int invCount, double invAmount);

    // Saves text typed into the cell key of the bill copy. startText is what the editor was
    // given: days or an amount left as shown send nothing. A text key changes the copy only once
    // the service accepted it; typed days (with the amount at subsidyPerDay) or a typed amount
    // go into the copy before the request and stay there whatever the answer. Blocks on the
    // request; sends nothing for a key of no editable cell.
    static Outcome Save(ReimbBillInfo& bill, double subsidyPerDay, const QString& key, QString text,
                        const QString& startText, Ending ending);
};
