#pragma once
// "企业账户注册": registers a new company together with its administrator, who proves the
// mobile number with an SMS code.

#include <QDialog>

class QLabel;
class QLineEdit;
class SmsCodeRow;

class CCDlgLoginRegistrOrg : public QDialog
{
    Q_OBJECT
public:
    explicit CCDlgLoginRegistrOrg(QWidget* parent = nullptr);

    // "点击获取": asks the service to send a code.
    void OnGetCode();
    // "注册": registers; ends with OK after "注册成功!".
    void OnRegister();
    QString statusText() const;

private:
    void showStatus(const QString& text);

    QLineEdit* m_orgName = nullptr;
    QLineEdit* m_dutyNo = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_orgPhone = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_accountNo = nullptr;
    QLineEdit* m_userName = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_status = nullptr;
    SmsCodeRow* m_codeRow = nullptr;
};
