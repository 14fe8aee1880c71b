#pragma once
// The SMS-code row of the account dialogs: the code edit with "点击获取" beside it, the wait
// before the next request (SmsCodeCountdown), and the session the last successful request handed
// back, which the dialog sends on with the code. Each dialog keeps its own texts for a missing or
// malformed number; the request, the wait and the status line behave the same in all of them.

#include <QObject>
#include <QString>
#include <functional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class SmsCodeCountdown;

class SmsCodeRow : public QObject
{
    Q_OBJECT
public:
    // The service call for a number: it continues the session it is given, fills in the new one
    // and the answer's message, and returns the answer's code (0: the code is on its way).
    using Request = std::function<int(const QString& mobile, QString* session, QString* message)>;

    struct Setup {
        QString label = QStringLiteral("验 证 码:");
        QString objectName = QStringLiteral("code");
        bool digitsOnly = false;       // the code edit takes digits (and blanks) only
        int buttonColumn = 2;          // of the grid, for "点击获取"
        bool numberWithoutBlanks = false;  // the number with its blanks removed, or as typed
        QString emptyNumberText;       // shown for an empty number; empty: the mobile check judges it
        QString malformedNumberText;   // shown for a number the check refuses; empty: the check's own text
        Request request;
    };

    // The users' code request (/users/getMobileCode) with its template: "1" activates an account,
    // "2" resets a password.
    static Request UsersCodeRequest(const QString& templateId);

    // Adds the code edit and its button as the next row of form; the number is read from mobile.
    SmsCodeRow(QWidget* dialog, QGridLayout* form, QLineEdit* mobile, Setup setup);

    QLineEdit* edit() const { return m_edit; }
    QPushButton* button() const { return m_button; }
    // The session of the last successful request; empty before one.
    const QString& session() const { return m_session; }

    // "点击获取": checks the number and asks the service with the dialog disabled. On success the
    // session is kept, the wait starts and the status line is cleared (an earlier failure is
    // stale); otherwise the status line gets the reason and the button stays as it was.
    void requestCode();

signals:
    void statusChanged(const QString& text);

private:
    QWidget* m_dialog;
    QLineEdit* m_mobile;
    Setup m_setup;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_button = nullptr;
    SmsCodeCountdown* m_countdown = nullptr;
    QString m_session;
};
