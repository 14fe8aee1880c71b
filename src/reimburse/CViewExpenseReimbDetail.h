#pragma once
// The bill query list of "我的报销单": the bills of the company and month chosen in the navigator,
// in every state, narrowed in memory by five filter fields and 查询. A double click on a row asks
// for that bill to be shown (billChosen), which the work area hands to the navigator.

#include "foundation/ReimbBillInfo.h"
#include "foundation/TitleFieldInfo.h"

#include <QWidget>
#include <vector>

class CListCtrlCl;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CViewExpenseReimbDetail : public QWidget
{
    Q_OBJECT
public:
    explicit CViewExpenseReimbDetail(QWidget* parent = nullptr);

    // The bills of the chosen month; they are shown through the filter the fields hold now.
    void SetBills(std::vector<ReimbBillInfo> bills);
    // What the list says while it shows no bill, in place of its own words, until the next
    // SetBills: that the bills are being read, or why they could not be.
    void SetEmptyWord(const QString& word);

    // 查询: the shown bills are those whose user, name, project and business line equal the
    // non-empty fields exactly and whose state is the chosen one (全部: any).
    void OnBnClickedQuery();
    // A double click on a row: the row's bill is asked for once; beside the rows nothing happens.
    void OnNMDblclkList(int row);

    // Writes the bill's cells into a new row (append) or into row nRow; returns the row.
    int FillBillRow(ReimbBillInfo bill, bool bAppend, int nRow);
    void LayoutControls();
    void AutoSizeColumns();

    // The text colour of a state's cell; invalid for a state without one.
    static QColor StateColor(int state);

    CListCtrlCl* List() const { return m_listBills; }
    QLineEdit* UserNameEdit() const { return m_editUserName; }
    QLineEdit* BillNameEdit() const { return m_editBillName; }
    QLineEdit* SubjectEdit() const { return m_editSubject; }
    QLineEdit* BusinessEdit() const { return m_editBusiness; }
    QComboBox* StateCombo() const { return m_comboState; }
    QPushButton* QueryButton() const { return m_btnQuery; }
    QLabel* NothingFoundLabel() const { return m_labelNothingFound; }
    const std::vector<ReimbBillInfo>& ShownBills() const { return m_vecShownBills; }

signals:
    // The user asked for the bill with this id to be shown.
    void billChosen(int bid);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildColumns();
    void FillStateCombo();
    void SetupColumns();

    std::vector<ReimbBillInfo> m_vecShownBills;
    std::vector<ReimbBillInfo> m_vecAllBills;
    std::vector<TitleFieldInfo> m_vecColumns;
    CListCtrlCl* m_listBills = nullptr;
    QPushButton* m_btnQuery = nullptr;
    QLabel* m_labelUserName = nullptr;
    QLineEdit* m_editUserName = nullptr;
    QLabel* m_labelBillName = nullptr;
    QLineEdit* m_editBillName = nullptr;
    QLabel* m_labelSubject = nullptr;
    QLineEdit* m_editSubject = nullptr;
    QLabel* m_labelBusiness = nullptr;
    QLineEdit* m_editBusiness = nullptr;
    QLabel* m_labelState = nullptr;
    QComboBox* m_comboState = nullptr;
    QLabel* m_labelNothingFound = nullptr;  // over the list's sight while it shows no bill
    QString m_strEmptyWord;
};
