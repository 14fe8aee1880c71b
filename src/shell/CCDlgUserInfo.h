#pragma once
// "个人信息": the signed-in user's account data; only the e-mail address can be changed.

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

class CCDlgUserInfo : public QDialog
{
    Q_OBJECT
public:
    // savedHandler runs after the service accepted a change, before the dialog closes, so the
    // pages that show user data can show it again.
    explicit CCDlgUserInfo(std::function<void()> savedHandler = {}, QWidget* parent = nullptr);

    // "确定": saves the e-mail address; ends with OK on success.
    void OnSave();
    QString statusText() const;

private:
    std::function<void()> m_savedHandler;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_payee = nullptr;
    QLineEdit* m_bank = nullptr;
    QLineEdit* m_accountNo = nullptr;
    QLabel* m_status = nullptr;
};
