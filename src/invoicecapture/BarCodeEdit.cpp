/*
 * Keeps input methods off while the edit has the focus: the focus handlers switch one widget
 * attribute, and the query answers from it.
 */
#include "invoicecapture/BarCodeEdit.h"

BarCodeEdit::BarCodeEdit(QWidget* parent) : QLineEdit(parent)
{
    setInputMethodHints(Qt::ImhLatinOnly | Qt::ImhNoPredictiveText);
}

QVariant BarCodeEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query == Qt::ImEnabled && !testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    return QLineEdit::inputMethodQuery(query);
}

void BarCodeEdit::focusInEvent(QFocusEvent* event)
{
    // Cleared before the base handler, so a query made during it already answers no.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QLineEdit::focusInEvent(event);
}

void BarCodeEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    emit focusLost();
}
