#pragma once
// "获得删除权限界面": the right to delete invoices needs an SMS code sent to the administrator
// number of the signed-in user's company. The dialog shows the warning and the number, asks the
// service for a code (获取校验码, then 120 seconds before another may be asked), and ends with
// Accepted exactly when the service accepted the typed code; it then opens the deletion right.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class SmsCodeCountdown;

class CDlgBillManageGetLevelDelete : public QDialog
{
    Q_OBJECT
public:
    // The dialog's controls, by their historic numbers.
    enum Control : int
    {
        StaticWarning = 1597,
        EditAdminMobile = 1599,
        EditCode = 1601,
        ButtonGetCode = 1602,
        ButtonOk = 1603,
        ButtonCancel = 1604,
        StaticMessage = 1605,
    };

    explicit CDlgBillManageGetLevelDelete(QWidget* parent);
    ~CDlgBillManageGetLevelDelete() override;

    // Before exec().
    void SetWarningText(const QString& text);
    void SetAdminMobile(const QString& mobile);
    // Mode 0 is the deletion right, the only one there is.
    void SetModeAndTitle(int mode, const QString& title);

    int exec() override;

    void OnBnClickedGetCode();
    void OnBnClickedOk();
    void OnBnClickedCancel();

    QWidget* control(Control id) const;
    int countdown() const { return m_nCountdown; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    void OnEnSetfocusCode();
    void OnTimer(int secondsLeft);
    void ShowMessageLine(const QString& text);

    QString m_strAdminMobile;
    QString m_strWarning;
    int m_nCountdown = 0;
    int m_nMode = 0;
    QString m_strTitle;

    QLabel* m_staticWarning;
    QLineEdit* m_editAdminMobile;
    QLineEdit* m_editCode;
    QPushButton* m_btnGetCode;
    QPushButton* m_btnOk;
    QPushButton* m_btnCancel;
    QLabel* m_staticMessage;
    SmsCodeCountdown* m_countdown;
};
