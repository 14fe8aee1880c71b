#pragma once
// "激活账号": an employee proves the mobile number the agency registered with an SMS code, sees
// the company, name and e-mail address the service holds for it, and sets a password.

#include <QDialog>

class QLabel;
class QLineEdit;
class SmsCodeRow;

class CDlgLoginRegisterUser : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgLoginRegisterUser(QWidget* parent = nullptr);

    // "点击获取": asks the service to send a code.
    void OnGetCode();
    // "激活": checks the code again and activates the account; ends with OK on success.
    void OnActivate();
    QString statusText() const;

private:
    // Checks number and code with the service and fills company, name and e-mail address.
    bool checkCode();
    void onCodeEdited(const QString& code);
    void showStatus(const QString& text);

    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_status = nullptr;
    SmsCodeRow* m_codeRow = nullptr;
};
