#include "uikit/Restrict_Edit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

Restrict_Edit::Restrict_Edit(QWidget* parent)
    : QLineEdit(parent)
{
}

void Restrict_Edit::SetNumericOnly(int on)
{
    m_numericOnly = on != 0;
    if (m_numericOnly) {
        // The validator also guards pasting: a number field never takes letters by another way in.
        static const QRegularExpression number(QStringLiteral("[0-9]*\\.?[0-9]*"));
        setValidator(new QRegularExpressionValidator(number, this));
    } else {
        const QValidator* old = validator();
        setValidator(nullptr);
        delete old;
    }
}
