#include "uikit/CDateTimeCtrlEX.h"

#include "platform/Clock.h"
#include "uikit/ChineseQtTexts.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

// Keys that write into the field, as opposed to moving the focus or opening the calendar.
bool WritesText(const QKeyEvent& event)
{
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

bool OpensCalendar(const QKeyEvent& event)
{
    return event.key() == Qt::Key_F4
        || ((event.modifiers() & Qt::AltModifier) && (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up));
}
}  // namespace

CDateTimeCtrlEX::CDateTimeCtrlEX(QWidget* parent)
    : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(kDateFormat);
    calendarWidget()->setLocale(uikit::ChineseLocale());
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_settingByProgram)
            OnDateChangedByUser();
    });
    // Picking the day the empty field already held changes no date, yet shows it.
    connect(calendarWidget(), &QCalendarWidget::clicked, this, [this] {
        if (m_shownEmpty)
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

void CDateTimeCtrlEX::StartFromToday()
{
    SetTime(platform::Now().date());
}

void CDateTimeCtrlEX::keyPressEvent(QKeyEvent* event)
{
    if (m_shownEmpty && WritesText(*event)) {
        // The typed date replaces today's, written from the year on.
        StartFromToday();
        OnDateChangedByUser();
        setSelectedSection(QDateTimeEdit::YearSection);
    } else if (m_shownEmpty && OpensCalendar(*event)) {
        StartFromToday();
    } else if (event->text() == QLatin1String("-") && AtStartOfWholeSection()) {
        // A full section moves the cursor past its "-" by itself; the "-" typed after it is the
        // one already passed, not a wish to skip the next section.
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool CDateTimeCtrlEX::AtStartOfWholeSection() const
{
    const QLineEdit* edit = lineEdit();
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    return start > 0 && start <= edit->text().size() && edit->text().at(start - 1) == QLatin1Char('-');
}

void CDateTimeCtrlEX::mousePressEvent(QMouseEvent* event)
{
    // The calendar of an empty field opens on today rather than on the hidden date.
    if (m_shownEmpty)
        StartFromToday();
    QDateEdit::mousePressEvent(event);
}

void CDateTimeCtrlEX::OnDateChangedByUser()
{
    // Whatever format a screen set, a date the user picked always reads year-month-day. A field
    // that already reads so is left alone: rewriting it would move the cursor while the user types.
    if (!m_shownEmpty && displayFormat() == kDateFormat)
        return;
    m_shownEmpty = false;
    setDisplayFormat(kDateFormat);
    lineEdit()->setText(textFromDateTime(dateTime()));
}
