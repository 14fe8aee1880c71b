#pragma once
// The page behind the tab "发票审核设置": which checks the service runs on every captured invoice
// (buyer title, repeat entry, tax-law list, cross-year with its cut-off date, over-print, red
// seal, the two black lists), the invoice switches, and the two black lists themselves.
// Saving sends the check switches first and the invoice switches second; each step stores in
// the settings set only what the service accepted. Switches the page does not show go back as
// they were loaded.

#include <QDateTime>
#include <functional>
#include <QWidget>

class BlacklistBlock;
class QCheckBox;
class QComboBox;
class QPushButton;

class CPageSysManageBillCheckSet : public QWidget
{
    Q_OBJECT
public:
    explicit CPageSysManageBillCheckSet(QWidget* parent = nullptr);

    // The settings set into the switches and the cut-off date; unsaved changes are lost. The
    // black lists are not refilled.
    void ShowCheckSettings();
    // Enables or disables one black list with its three buttons.
    void EnableOrgBlock(bool on);
    void EnableGoodsBlock(bool on);
    // Fits the day list to the month text ("01月" … "12月"); February follows the year of `time`.
    // Any other text changes nothing.
    void FillDayList(const QDateTime& time, const QString& monthText);
    static bool IsLeapYear(int year);
    // The cut-off a save sends: empty while the cross-year check is off; the held text unchanged
    // while the lists cannot show a whole date; else "MM-DD" from the lists.
    QString CutOffText() const;

    void OnSave();
    void OnCrossYearClick();
    void OnMonthChange();
    void OnOrgBlacklistClick();
    void OnGoodsBlacklistClick();
    void OnAddOrg();
    void OnEditOrg();
    void OnDeleteOrg();
    void OnAddGoods();
    void OnEditGoods();
    void OnDeleteGoods();
    void AppendOrgRow(const QString& name);
    void AppendGoodsRow(const QString& name);

    QComboBox* monthList() const { return m_month; }
    QComboBox* dayList() const { return m_day; }
    BlacklistBlock* orgBlock() const { return m_orgBlock; }
    BlacklistBlock* goodsBlock() const { return m_goodsBlock; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* resetButton() const { return m_reset; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void InitLists();
    void AutoSizeColumns();
    void ApplyCutOff(const QString& text);
    void AppendDays(int from, int to);
    // Runs one save request off the GUI thread with the page disabled; on a refusal the answer's
    // message is shown and false returned.
    bool SendSaveStep(std::function<int(QString* msg)> request);

    QCheckBox* m_disHead = nullptr;             // 购方抬头及税号检测
    QCheckBox* m_repeatEntry = nullptr;         // 重复录入检测
    QCheckBox* m_checkLaw = nullptr;            // 税收违法失信企业
    QCheckBox* m_crossYear = nullptr;           // 跨年发票检测
    QCheckBox* m_falsePrint = nullptr;          // 增值税发票套打检测
    QCheckBox* m_redChapter = nullptr;          // 红章检测, never shown
    QCheckBox* m_returnVoucher = nullptr;       // 生成查验凭证
    QCheckBox* m_versuccessClear = nullptr;     // never shown
    QCheckBox* m_payeeSwitch = nullptr;         // never shown
    QCheckBox* m_subsidyTicket = nullptr;       // never shown
    QComboBox* m_month = nullptr;
    QComboBox* m_day = nullptr;
    BlacklistBlock* m_orgBlock = nullptr;
    BlacklistBlock* m_goodsBlock = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_reset = nullptr;
};
