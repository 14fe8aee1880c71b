#pragma once
// The date picker of the editing screens: shows its date as "yyyy-MM-dd" with a drop-down
// calendar in Chinese. A screen may show it empty with SetFormat(" "); as soon as the user picks
// or types a date it shows "yyyy-MM-dd" again. An empty picker's calendar opens on today.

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

private:
    void OnDateChangedByUser();
    // An empty field about to be edited: its date becomes today's, still unseen.
    void StartFromToday();
    // Whether the cursor stands right after a "-", at the start of a section.
    bool AtStartOfWholeSection() const;

    bool m_shownEmpty = false;
    bool m_settingByProgram = false;
};
