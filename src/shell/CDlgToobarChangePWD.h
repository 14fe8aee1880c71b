#pragma once
// "修改密码": the signed-in user changes the account's password.

#include <QDialog>

class QLabel;
class QLineEdit;

class CDlgToobarChangePWD : public QDialog
{
    Q_OBJECT
public:
    // account: the mobile number whose password is changed.
    explicit CDlgToobarChangePWD(const QString& account, QWidget* parent = nullptr);

    // "确定": changes the password; ends with OK once the service accepted it.
    void OnChange();
    QString statusText() const;

private:
    void showStatus(const QString& text);

    QString m_account;
    QLineEdit* m_oldPassword = nullptr;
    QLineEdit* m_newPassword = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_status = nullptr;
};
