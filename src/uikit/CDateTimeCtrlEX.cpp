#include "uikit/CDateTimeCtrlEX.h"

#include <QLineEdit>

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
}

CDateTimeCtrlEX::CDateTimeCtrlEX(QWidget* parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(kDateFormat);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_settingByProgram)
            OnDateChangedByUser();
    });
}

void CDateTimeCtrlEX::SetFormat(const QString& format)
{
    m_shownEmpty = format.trimmed().isEmpty();
    if (!m_shownEmpty)
        setDisplayFormat(format);
    // Rewrites the shown text through textFromDateTime.
    lineEdit()->setText(textFromDateTime(dateTime()));
}

void CDateTimeCtrlEX::SetTime(const QDate& date)
{
    m_settingByProgram = true;
    setDate(date);
    m_settingByProgram = false;
}

QString CDateTimeCtrlEX::textFromDateTime(const QDateTime& dateTime) const
{
    return m_shownEmpty ? QStringLiteral(" ") : QDateEdit::textFromDateTime(dateTime);
}

void CDateTimeCtrlEX::OnDateChangedByUser()
{
    // Whatever format a screen set, a date the user picked always reads year-month-day.
    m_shownEmpty = false;
    setDisplayFormat(kDateFormat);
    lineEdit()->setText(textFromDateTime(dateTime()));
}
