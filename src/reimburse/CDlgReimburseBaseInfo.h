#pragma once
// The base information of a reimbursement bill: who is reimbursed (company, department, name),
// the bill's type, year and month, its name, project and business line. The navigator opens it
// to create a bill (m_bModify 0) or to change one (m_bModify 1), sets the members below before it
// runs and reads them after it ends with Accepted. The dialog saves by itself and is accepted only
// when the service took the save.

#include "foundation/CompanyInfo.h"
#include "foundation/ReimbBillInfo.h"
#include "foundation/UserInfo.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgReimburseBaseInfo : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgReimburseBaseInfo(QWidget* parent = nullptr);
    ~CDlgReimburseBaseInfo() override;

    // Fills the controls from the members and the service (companies, departments and users).
    void OnInitDialog();
    // Checks the entries one by one (a message for the first that fails), then creates or changes
    // the bill; accepted when the service answered 0. The save is sent once: while it waits, and
    // once it was taken, a second press of 确定 (or Return) does nothing.
    void OnBnClickedOk();
    void OnBnClickedCancel();
    // The company box changed: its departments and users are read again.
    void OnCbnSelchangeCompany();
    void OnEnSetfocusBillName();

    // Runs OnInitDialog, then the dialog modally.
    int exec() override;

    QComboBox* CompanyBox() const { return m_comboCompany; }
    QComboBox* DepartmentBox() const { return m_comboDepartment; }
    QComboBox* UserBox() const { return m_comboUser; }
    QComboBox* TypeBox() const { return m_comboType; }
    QComboBox* YearBox() const { return m_comboYear; }
    QComboBox* MonthBox() const { return m_comboMonth; }
    QLineEdit* BillNameEdit() const { return m_editBillName; }
    QLineEdit* SubjectEdit() const { return m_editSubject; }
    QLineEdit* BusinessEdit() const { return m_editBusiness; }
    QLabel* NameExistsMark() const { return m_labelExists; }
    QLabel* EnteringCompany() const { return m_labelEnteringCompany; }
    QLabel* EnteringDepartment() const { return m_labelEnteringDepartment; }
    QLabel* EnteringName() const { return m_labelEnteringName; }
    QPushButton* OkButton() const { return m_btnOk; }

    int m_bModify = 0;
    int m_nBillId = -1;
    std::vector<ReimbBillInfo> m_vecBills;
    std::vector<CompanyInfo> m_vecCompanies;
    std::vector<DepartInfo> m_vecDeparts;
    std::vector<UserInfo> m_vecUsers;
    int m_nOrgId = -1;
    QString m_strBillTime;
    QString m_strUserName;
    QString m_strCompanyName;
    QString m_strDepartment;
    QString m_strReimbType;
    // The type value of the bill changed (1 travel, 2 general); a bill of another type than
    // 费用报销单 keeps its own type on offer.
    int m_nReimbType = 2;
    QString m_strReimbName;
    QString m_strSubject;
    QString m_strBusiness;
    // A new bill's request went out and no whole answer came: whether the service created the
    // bill m_strSavedName is not known. The dialog closes as accepted, so no second click sends
    // it again; its caller finds out.
    bool m_bOutcomeUnknown = false;
    QString m_strSavedName;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the save request (off the GUI thread, touching no widget) while the dialog waits.
    void SendSave(const std::function<void()>& request);
    void CreateControls();
    // Reads the departments and users of m_nOrgId and fills their boxes.
    void LoadDepartmentsAndUsers();
    void FillDepartmentAndUserBoxes();
    void FillYearBox();
    void FillMonthBox();
    // Shows a refused entry; the dialog stays as it is.
    void Refuse(const QString& text);
    // The modified bill's invoices.
    std::vector<InvoiceInfo> ModifiedBillInvoices() const;
    void FillTypeBox();
    void SaveNewBill(int uid, const QString& userName, const QString& billName, int orgId, const QString& orgName,
                     int type, const QString& department, const QString& subject, const QString& business, int year,
                     int month);
    void SaveChangedBill(int uid, const QString& userName, const QString& billName, const QString& companyName,
                         int type, const QString& department, const QString& subject,
                         const QString& business, const QString& yearText, const QString& monthText);

    QLabel* m_labelEnteringCompany = nullptr;
    QLabel* m_labelEnteringDepartment = nullptr;
    QLabel* m_labelEnteringName = nullptr;
    QComboBox* m_comboCompany = nullptr;
    QComboBox* m_comboDepartment = nullptr;
    QComboBox* m_comboUser = nullptr;
    QComboBox* m_comboType = nullptr;
    QComboBox* m_comboYear = nullptr;
    QComboBox* m_comboMonth = nullptr;
    QLineEdit* m_editBillName = nullptr;
    QLabel* m_labelExists = nullptr;
    QLineEdit* m_editSubject = nullptr;
    QLineEdit* m_editBusiness = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
    bool m_bInitialized = false;
    bool m_bSaving = false;  // a save request waits for its answer
    bool m_bSaved = false;   // the service took the save: the dialog is done
};
