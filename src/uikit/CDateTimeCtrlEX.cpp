#include "uikit/CDateTimeCtrlEX.h"

#include "platform/Clock.h"
#include "uikit/ChineseQtTexts.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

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
    m_calendarWindow = calendarWidget()->window();
    if (m_calendarWindow != this)
        m_calendarWindow->installEventFilter(this);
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

bool CDateTimeCtrlEX::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_calendarWindow && event->type() == QEvent::MouseButtonPress)
        return ClickBesideCalendar(*static_cast<QMouseEvent*>(event));
    return QDateEdit::eventFilter(watched, event);
}

bool CDateTimeCtrlEX::ClickBesideCalendar(const QMouseEvent& press)
{
    const QPoint global = press.globalPosition().toPoint();
    if (!m_calendarWindow->isVisible() || m_calendarWindow->geometry().contains(global))
        return false;
    QWidget* target = QApplication::widgetAt(global);
    if (!target || target->window() != window() || target == this || isAncestorOf(target))
        return false;
    m_calendarWindow->close();
    // The whole click goes at once: the window system drops the release of a press it gave the
    // calendar, wherever the pointer is let go.
    const QPointF local = target->mapFromGlobal(press.globalPosition());
    QPointer<QWidget> alive(target);
    QMouseEvent down(QEvent::MouseButtonPress, local, press.globalPosition(), press.button(), press.buttons(),
                     press.modifiers());
    QCoreApplication::sendEvent(target, &down);
    if (alive) {
        QMouseEvent up(QEvent::MouseButtonRelease, local, press.globalPosition(), press.button(),
                       press.buttons() & ~press.button(), press.modifiers());
        QCoreApplication::sendEvent(alive, &up);
    }
    return true;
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
