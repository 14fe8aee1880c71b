#pragma once
// "新增企业信息" / "修改企业信息": adds a client company or changes one. The dialog checks the
// fields, sends the request itself and closes with OK only once the service accepted it; every
// check and refusal is shown in its red message line.

#include "foundation/CompanyInfo.h"

#include <QDialog>

class CGdipButton;
class QLabel;
class QLineEdit;

class CDlgCompanySetCompanyAdd : public QDialog
{
    Q_OBJECT
public:
    // Add mode: every field empty, orgId -1.
    explicit CDlgCompanySetCompanyAdd(QWidget* parent = nullptr);

    // Modify mode for that company (its orgId, settings-set id and the seven texts).
    void SetCompany(const CompanyInfo& company);
    // The company as the fields describe it (after OK: as the service accepted it).
    CompanyInfo company() const;

    // "确定": checks the fields and sends the company; ends with OK when the service accepted it.
    void OnConfirm();
    QString errorText() const;

private:
    QLineEdit* addField(class QGridLayout* grid, const QString& label, const QString& name, const QString& cue);

    CompanyInfo m_company;  // orgId -1 while adding
    QLineEdit* m_orgName = nullptr;
    QLineEdit* m_dutyNo = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_mobile = nullptr;
    QLineEdit* m_openingBank = nullptr;
    QLineEdit* m_accountNo = nullptr;
    QLineEdit* m_mome = nullptr;
    QLabel* m_error = nullptr;
};
