#include "uikit/Restrict_Edit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

Restrict_Edit::Restrict_Edit(QWidget* parent)
    : QLineEdit(parent)
    , m_numberValidator(new QRegularExpressionValidator(
          QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this))
{
}

void Restrict_Edit::SetNumericOnly(int on)
{
    m_numericOnly = on != 0;
    // The validator also guards pasting: a number field takes no letters by any way in.
    setValidator(m_numericOnly ? m_numberValidator : nullptr);
}
