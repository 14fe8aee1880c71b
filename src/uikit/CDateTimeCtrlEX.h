#pragma once
// The date picker of the editing screens: shows its date as "yyyy-MM-dd" with a drop-down
// calendar in Chinese. A screen may show it empty with SetFormat(" "); as soon as the user picks
// or types a date it shows "yyyy-MM-dd" again. An empty picker's calendar opens on today.
// A click beside the open calendar closes it and also reaches what it fell on in the picker's
// window (退 出 of a dialog closes the dialog at the first click), as on the desktop the
// program's users know; the window system here would swallow it with the calendar.

#include <QDateEdit>

class CDateTimeCtrlEX : public QDateEdit {
    Q_OBJECT
public:
    explicit CDateTimeCtrlEX(QWidget* parent = nullptr);

    // A format without any date part (" ") shows the field empty until the user changes the date.
    void SetFormat(const QString& format);
    bool IsShownEmpty() const { return m_shownEmpty; }
    // Sets the date as the program, which leaves an empty field empty.
    void SetTime(const QDate& date);
    QDate GetTime() const { return date(); }

protected:
    QString textFromDateTime(const QDateTime& dateTime) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press on the open calendar's window outside the calendar: closes it and clicks the
    // widget under the pointer in the picker's own window; false where there is none (the
    // picker itself, another window), so the calendar only closes, as usual.
    bool ClickBesideCalendar(const QMouseEvent& press);

    void OnDateChangedByUser();
    // An empty field about to be edited: its date becomes today's, still unseen.
    void StartFromToday();
    // Whether the cursor stands right after a "-", at the start of a section.
    bool AtStartOfWholeSection() const;

    bool m_shownEmpty = false;
    bool m_settingByProgram = false;
    QWidget* m_calendarWindow = nullptr;
};
