#pragma once
// "忘记密码": sets a new password for an account after an SMS code proves its mobile number.

#include <QDialog>

class QLabel;
class QLineEdit;
class SmsCodeRow;

class CDlgLoginForgetPWD : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgLoginForgetPWD(QWidget* parent = nullptr);

    // "点击获取": asks the service to send a code.
    void OnGetCode();
    // "确定": resets the password; ends with OK on success.
    void OnReset();
    QString statusText() const;

private:
    void showStatus(const QString& text);

    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_code = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_confirmation = nullptr;
    QLabel* m_status = nullptr;
    SmsCodeRow* m_codeRow = nullptr;
};
