/*
 * Shows the held invoice settings in check boxes, a month and a day list and two black-list
 * blocks, and writes them back on a save. The shared state is theConfig.m_InvoiceSetups:
 * ShowCheckSettings reads it into the controls, and OnSave overlays a copy with the controls and
 * updates the held set after an accepted request. The cut-off date travels as text, which
 * ApplyCutOff splits into list selections and CutOffText joins again, while FillDayList fits the
 * days to the month. The controls and the date lists must exist before the settings are shown.
 */
#include "admin/CPageSysManageBillCheckSet.h"

#include "admin/BlacklistBlock.h"
#include "admin/CDlgEntBListEntAdd.h"
#include "admin/CDlgGoodsBListGoodAdd.h"
#include "admin/PageRequest.h"
#include "admin/WhitePage.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/ProfileIni.h"
#include "foundation/UserInfo.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "uikit/ScreenFit.h"
#include "webservice/CWebServiceClient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// "0%d" below 10, "%d" from 10, then the unit.
QString Numbered(int number, const QString& unit)
{
    // Pads to two digits: 3 with 月 gives "03月", 12 gives "12月". FillDayList compares these exact
    // texts and CutOffText cuts one character off their end, so both the padding and the
    // one-character unit must stay.
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0')) + unit;
}

// One check row of the left column, in its own frame.
QFrame* FramedRow(QWidget* parent, QWidget* first, std::initializer_list<QWidget*> rest = {})
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(10, 6, 10, 6);
    // The layout makes the frame the parent of the widgets added to it. That is why hiding a row's
    // frame also hides its check box, although BuildControls creates the box as a child of the
    // page.
    layout->addWidget(first);
    for (QWidget* widget : rest)
        layout->addWidget(widget);
    layout->addStretch(1);
    return frame;
}

}  // namespace

// The order matters: the controls come first, then the list columns, then the entries of the date
// lists and the black lists. ShowCheckSettings runs last because it selects months and days by
// index, which needs filled lists.
CPageSysManageBillCheckSet::CPageSysManageBillCheckSet(QWidget* parent)
    : QWidget(parent)
{
    admin::PaintWhite(*this);
    BuildControls();
    InitLists();

    for (int month = 1; month <= 12; ++month)
        m_month->addItem(Numbered(month, QStringLiteral("月")));
    // 31 days fit January, the month selected next. FillDayList later works from whatever count it
    // finds, so the two lists have to agree from the start.
    AppendDays(1, 31);
    m_month->setCurrentIndex(0);
    m_day->setCurrentIndex(0);

    m_orgBlock->FillFromHeld();
    m_goodsBlock->FillFromHeld();
    ShowCheckSettings();
}

void CPageSysManageBillCheckSet::BuildControls()
{
    m_disHead = new QCheckBox(QStringLiteral("购方抬头及税号检测"), this);
    m_repeatEntry = new QCheckBox(QStringLiteral("重复录入检测"), this);
    m_checkLaw = new QCheckBox(QStringLiteral("税收违法失信企业"), this);
    m_crossYear = new QCheckBox(QStringLiteral("跨年发票检测"), this);
    m_falsePrint = new QCheckBox(QStringLiteral("增值税发票套打检测"), this);
    m_redChapter = new QCheckBox(QStringLiteral("红章检测"), this);
    m_returnVoucher = new QCheckBox(QStringLiteral("生成查验凭证"), this);
    m_versuccessClear = new QCheckBox(QStringLiteral("采购发票审核成功自动入库"), this);
    m_payeeSwitch = new QCheckBox(QStringLiteral("收款账户信息带入报销单"), this);
    m_subsidyTicket = new QCheckBox(QStringLiteral("出差补贴是否需要票"), this);
    m_month = new QComboBox(this);
    m_day = new QComboBox(this);
    // Both black lists share one block class; the family and the function that makes the add
    // dialog are what set them apart.
    m_orgBlock = new BlacklistBlock(BlacklistFamily::Enterprise(),
                                    [](QWidget* parent) { return std::make_unique<CDlgEntBListEntAdd>(parent); }, this);
    m_goodsBlock = new BlacklistBlock(BlacklistFamily::Goods(),
                                      [](QWidget* parent) { return std::make_unique<CDlgGoodsBListGoodAdd>(parent); }, this);
    m_save = new QPushButton(QStringLiteral("保存"), this);
    m_reset = new QPushButton(QStringLiteral("重置"), this);

    // Left column: the automatic checks with the two black lists below them.
    auto* checks = new QGroupBox(QStringLiteral("自动审核项"), this);
    auto* checksLayout = new QVBoxLayout(checks);
    checksLayout->setSpacing(10);
    checksLayout->addWidget(FramedRow(checks, m_disHead));
    checksLayout->addWidget(FramedRow(checks, m_repeatEntry));
    checksLayout->addWidget(FramedRow(checks, m_checkLaw));
    checksLayout->addWidget(FramedRow(checks, m_crossYear,
                                      {new QLabel(QStringLiteral("截止日期："), checks), m_month,
                                       new QLabel(QStringLiteral("---"), checks), m_day}));
    checksLayout->addWidget(FramedRow(checks, m_falsePrint));
    QFrame* redChapterRow = FramedRow(checks, m_redChapter);
    checksLayout->addWidget(redChapterRow);
    // The stretch of 1 gives the two black lists the height left over by the check rows, which
    // have no stretch of their own.
    checksLayout->addWidget(m_orgBlock, 1);
    checksLayout->addWidget(m_goodsBlock, 1);
    // The red-seal check is not offered; its switch is kept as the settings set holds it.
    redChapterRow->hide();

    // Right: the invoice switches, of which only 生成查验凭证 is offered.
    auto* invoice = new QGroupBox(QStringLiteral("发票设置"), this);
    auto* invoiceLayout = new QVBoxLayout(invoice);
    invoiceLayout->setContentsMargins(50, 30, 50, 30);
    // These boxes are hidden but still carry values: ShowCheckSettings loads them and OnSave reads
    // them back, so a save returns the loaded switches. Taking a box away means taking its value
    // from the held set instead.
    for (QCheckBox* box : {m_versuccessClear, m_payeeSwitch, m_subsidyTicket}) {
        invoiceLayout->addWidget(box);
        box->hide();
    }
    invoiceLayout->addWidget(m_returnVoucher);
    auto* invoiceColumn = new QVBoxLayout;
    invoiceColumn->addWidget(invoice);
    invoiceColumn->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* button : {m_save, m_reset}) {
        // Inside a dialog an auto-default button can be pressed by Enter in another control; this
        // keeps a save or a reset to a deliberate click.
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* buttonColumn = new QVBoxLayout;
    buttonColumn->addStretch(1);
    buttonColumn->addLayout(buttons);

    // On a small or scaled screen the page is less high than its rows: they scroll.
    auto* body = new QWidget;
    auto* layout = new QHBoxLayout(body);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    // The stretches 4, 4 and 2 share the width as far as the least sizes allow: 1000 free pixels
    // become about 400, 400 and 200.
    layout->addWidget(checks, 4);
    layout->addLayout(invoiceColumn, 4);
    layout->addLayout(buttonColumn, 2);
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(new uikit::ScrollingBody(body, this));

    // The check boxes are connected by clicked and the month list by activated, which report user
    // actions and not setChecked or setCurrentIndex. Code that changes a control must therefore do
    // the follow-up itself, as ShowCheckSettings does with the enabling and ApplyCutOff with the
    // day list.
    connect(m_save, &QPushButton::clicked, this, &CPageSysManageBillCheckSet::OnSave);
    connect(m_reset, &QPushButton::clicked, this, &CPageSysManageBillCheckSet::ShowCheckSettings);
    connect(m_crossYear, &QCheckBox::clicked, this, &CPageSysManageBillCheckSet::OnCrossYearClick);
    connect(m_month, &QComboBox::activated, this, &CPageSysManageBillCheckSet::OnMonthChange);
    connect(m_orgBlock->switchBox(), &QCheckBox::clicked, this, &CPageSysManageBillCheckSet::OnOrgBlacklistClick);
    connect(m_goodsBlock->switchBox(), &QCheckBox::clicked, this, &CPageSysManageBillCheckSet::OnGoodsBlacklistClick);
}

void CPageSysManageBillCheckSet::InitLists()
{
    const double scale = theCommonTool.GetDpiScale();
    m_orgBlock->InitList(scale);
    m_goodsBlock->InitList(scale);
    // Fitting comes after both blocks have set up their lists, since it works on the columns made
    // there.
    AutoSizeColumns();
}

void CPageSysManageBillCheckSet::AutoSizeColumns()
{
    m_orgBlock->AutoSizeColumn();
    m_goodsBlock->AutoSizeColumn();
}

// The column fit depends on the list widths, so it is repeated after the base class has handled
// the new size.
void CPageSysManageBillCheckSet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AutoSizeColumns();
}

void CPageSysManageBillCheckSet::ShowCheckSettings()
{
    const InvoiceSetups& setups = theConfig.m_InvoiceSetups;
    m_disHead->setChecked(setups.disHead != 0);
    m_orgBlock->switchBox()->setChecked(setups.openOrgBlacklist != 0);
    m_goodsBlock->switchBox()->setChecked(setups.openGoodsBlacklist != 0);
    m_repeatEntry->setChecked(setups.repeatEntry != 0);
    m_redChapter->setChecked(setups.redChapterDetection != 0);
    m_checkLaw->setChecked(setups.openCheckLaw != 0);
    m_crossYear->setChecked(setups.checkCrossYear != 0);
    m_falsePrint->setChecked(setups.falsePrint != 0);

    // setChecked does not emit clicked, so OnCrossYearClick does not run here and the two lists
    // are enabled by hand.
    const bool crossYear = m_crossYear->isChecked();
    m_month->setEnabled(crossYear);
    m_day->setEnabled(crossYear);
    // With the check off or no stored text the lists keep their selection. After construction that
    // is the first of January, so ticking the box and saving at once sends "01-01".
    if (crossYear && !setups.checkCrossYearText.isEmpty())
        ApplyCutOff(setups.checkCrossYearText);

    EnableOrgBlock(setups.openOrgBlacklist != 0);
    EnableGoodsBlock(setups.openGoodsBlacklist != 0);

    m_versuccessClear->setChecked(setups.openVersuccessClear != 0);
    m_payeeSwitch->setChecked(setups.payeeSwitch != 0);
    m_subsidyTicket->setChecked(setups.subsidyTicket != 0);
    m_returnVoucher->setChecked(setups.returnVoucher != 0);
}

// Turns the stored "MM-DD" into list selections. "12-31" selects index 11 and index 30. "1231" has
// no dash and so counts as month 0, which clears both lists; "02-30" selects February but no day.
void CPageSysManageBillCheckSet::ApplyCutOff(const QString& text)
{
    // A text this page would not write ("1231", "13-01", "02-30") selects what it can name and
    // leaves the rest unselected; a save then sends the stored text as it is.
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    const int month = dash >= 0 ? ProfileIni::LeadingInt(text.left(dash)) : 0;
    if (month < 1 || month > 12) {
        m_month->setCurrentIndex(-1);
        m_day->setCurrentIndex(-1);
        return;
    }
    m_month->setCurrentIndex(month - 1);
    // The days must be fitted to the month before the day is looked up, because the length of the
    // list is the upper limit tested below.
    FillDayList(platform::Now(), m_month->currentText());
    const int day = ProfileIni::LeadingInt(text.mid(dash + 1));
    // Day n stands at index n - 1. A day of 0 or one past the end of the month gives -1, and
    // CutOffText takes that as a reason to keep the stored text.
    m_day->setCurrentIndex(day >= 1 && day <= m_day->count() ? day - 1 : -1);
}

// Gregorian rule: 2024 is a leap year by the first test, 1900 fails it as a full century, and 2000
// passes by the division by 400.
bool CPageSysManageBillCheckSet::IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Adds nothing when `from` is past `to`. FillDayList relies on this: a list that already has 31
// days asks for 32 to 31 and stays as it is.
void CPageSysManageBillCheckSet::AppendDays(int from, int to)
{
    for (int day = from; day <= to; ++day)
        m_day->addItem(Numbered(day, QStringLiteral("日")));
}

// Changes just the end of the list, so a selected day that exists in the new month stays selected.
// Going from January 31 to April moves index 30 to 29, the 30th; going on to February in a common
// year moves it to 27, the 28th.
void CPageSysManageBillCheckSet::FillDayList(const QDateTime& time, const QString& monthText)
{
    static const QStringList kLongMonths = {"01月", "03月", "05月", "07月", "08月", "10月", "12月"};
    static const QStringList kShortMonths = {"04月", "06月", "09月", "11月"};
    const int count = m_day->count();
    const int selected = m_day->currentIndex();

    // Drops the entries after `limit`; a selection past them moves to the last one left.
    auto trimTo = [this, selected](int limit) {
        while (m_day->count() > limit)
            m_day->removeItem(m_day->count() - 1);
        // Qt picks another entry itself when the current one is removed, so the selection noted
        // before the trimming is set again. No selection (-1) is below the limit and stays none.
        m_day->setCurrentIndex(selected >= limit ? limit - 1 : selected);
    };

    if (kLongMonths.contains(monthText)) {
        AppendDays(count + 1, 31);
    } else if (kShortMonths.contains(monthText)) {
        if (count < 31)
            AppendDays(count + 1, 30);
        else
            trimTo(30);
    } else if (monthText == QStringLiteral("02月")) {
        // The callers pass the current time, so February has 29 entries only while the present
        // year is a leap year.
        const int limit = IsLeapYear(time.date().year()) ? 29 : 28;
        if (count > limit)
            trimTo(limit);
        else
            AppendDays(count + 1, limit);
    } else {
        return;
    }
    // A list that was empty at the start had no selection to keep, so the first day is chosen.
    if (count == 0)
        m_day->setCurrentIndex(0);
}

QString CPageSysManageBillCheckSet::CutOffText() const
{
    if (!m_crossYear->isChecked())
        return {};
    if (m_month->currentIndex() < 0 || m_day->currentIndex() < 0)
        return theConfig.m_InvoiceSetups.checkCrossYearText;
    // Cutting the unit character leaves the padded numbers: "03月" and "05日" give "03-05", the form
    // ApplyCutOff reads.
    return m_month->currentText().chopped(1) + QLatin1Char('-') + m_day->currentText().chopped(1);
}

// Switches the lists without touching their selection, so unticking and ticking again brings back
// the same date.
void CPageSysManageBillCheckSet::OnCrossYearClick()
{
    const bool on = m_crossYear->isChecked();
    m_month->setEnabled(on);
    m_day->setEnabled(on);
}

void CPageSysManageBillCheckSet::OnMonthChange()
{
    FillDayList(platform::Now(), m_month->currentText());
}

void CPageSysManageBillCheckSet::OnOrgBlacklistClick()
{
    EnableOrgBlock(m_orgBlock->switchBox()->isChecked());
}

void CPageSysManageBillCheckSet::OnGoodsBlacklistClick()
{
    EnableGoodsBlock(m_goodsBlock->switchBox()->isChecked());
}

void CPageSysManageBillCheckSet::EnableOrgBlock(bool on)
{
    m_orgBlock->Enable(on);
}

void CPageSysManageBillCheckSet::EnableGoodsBlock(bool on)
{
    m_goodsBlock->Enable(on);
}

// A code of 0 means the service accepted the step. The request runs away from the GUI thread, so
// it should carry copies of its values and not read the controls.
bool CPageSysManageBillCheckSet::SendSaveStep(std::function<int(QString* msg)> request)
{
    const admin::PageAnswer answer = admin::SendFromPage(*this, std::move(request));
    if (answer.code == 0)
        return true;
    platform::ShowMessage(answer.msg, platform::MsgOk | platform::MsgIconError);
    return false;
}

void CPageSysManageBillCheckSet::OnSave()
{
    // Works on a copy, so a refused request leaves the held set as it was. The copy also supplies
    // the set id and the fields no control edits.
    InvoiceSetups checks = theConfig.m_InvoiceSetups;
    checks.disHead = m_disHead->isChecked() ? 1 : 0;
    checks.openOrgBlacklist = m_orgBlock->switchBox()->isChecked() ? 1 : 0;
    checks.redChapterDetection = m_redChapter->isChecked() ? 1 : 0;
    checks.openGoodsBlacklist = m_goodsBlock->switchBox()->isChecked() ? 1 : 0;
    checks.repeatEntry = m_repeatEntry->isChecked() ? 1 : 0;
    checks.openCheckLaw = m_checkLaw->isChecked() ? 1 : 0;
    checks.falsePrint = m_falsePrint->isChecked() ? 1 : 0;
    // With lists that show no whole date CutOffText returns the held text, so it has to be asked
    // before the held set changes.
    checks.checkCrossYearText = CutOffText();
    checks.checkCrossYear = m_crossYear->isChecked() ? 1 : 0;
    const int uid = theCurrentUser.uid;

    const bool checksStored = SendSaveStep([checks, uid](QString* msg) {
        // The cross-year switch is not an argument of its own: the service is told through the
        // text, which is empty while the check is off.
        return theWebClient.UpdVerInvoiceSetups(checks.setId, uid, checks.disHead, checks.openOrgBlacklist,
                                                checks.openGoodsBlacklist, checks.redChapterDetection, checks.repeatEntry,
                                                checks.openCheckLaw, checks.checkCrossYearText, checks.falsePrint, msg);
    });
    // The second request is not sent after a refusal. The message has been shown by then, and the
    // controls keep the user's input for another try.
    if (!checksStored)
        return;
    // A reference, so the assignments below reach the program's settings. They name just the
    // fields sent in this step and the cross-year switch that goes with the text.
    InvoiceSetups& held = theConfig.m_InvoiceSetups;
    held.disHead = checks.disHead;
    held.openOrgBlacklist = checks.openOrgBlacklist;
    held.openGoodsBlacklist = checks.openGoodsBlacklist;
    held.redChapterDetection = checks.redChapterDetection;
    held.repeatEntry = checks.repeatEntry;
    held.openCheckLaw = checks.openCheckLaw;
    held.falsePrint = checks.falsePrint;
    held.checkCrossYearText = checks.checkCrossYearText;
    held.checkCrossYear = checks.checkCrossYear;

    // Copied after the first step was stored. If the second step is refused, the check switches
    // stay accepted in the held set and just the invoice switches keep their old values.
    InvoiceSetups inputs = held;
    inputs.openVersuccessClear = m_versuccessClear->isChecked() ? 1 : 0;
    inputs.payeeSwitch = m_payeeSwitch->isChecked() ? 1 : 0;
    inputs.subsidyTicket = m_subsidyTicket->isChecked() ? 1 : 0;
    inputs.returnVoucher = m_returnVoucher->isChecked() ? 1 : 0;
    // No control edits the re-entry switch: it goes back as the service gave it.
    const bool inputsStored = SendSaveStep([inputs, uid](QString* msg) {
        return theWebClient.UpdInputInvoiceSetups(inputs.setId, uid, inputs.openVersuccessClear, inputs.openVererrorAgain,
                                                  inputs.payeeSwitch, inputs.subsidyTicket, inputs.returnVoucher, msg);
    });
    if (!inputsStored)
        return;
    held.openVersuccessClear = inputs.openVersuccessClear;
    held.payeeSwitch = inputs.payeeSwitch;
    held.subsidyTicket = inputs.subsidyTicket;
    held.returnVoucher = inputs.returnVoucher;
    platform::ShowMessage(QStringLiteral("更新已完成！"), platform::MsgOk | platform::MsgIconInformation);
}

// These forwards work on the black-list blocks directly. OnSave sends the two list switches but no
// list entries.
void CPageSysManageBillCheckSet::OnAddOrg() { m_orgBlock->OnAdd(); }
void CPageSysManageBillCheckSet::OnEditOrg() { m_orgBlock->OnEdit(); }
void CPageSysManageBillCheckSet::OnDeleteOrg() { m_orgBlock->OnDelete(); }
void CPageSysManageBillCheckSet::OnAddGoods() { m_goodsBlock->OnAdd(); }
void CPageSysManageBillCheckSet::OnEditGoods() { m_goodsBlock->OnEdit(); }
void CPageSysManageBillCheckSet::OnDeleteGoods() { m_goodsBlock->OnDelete(); }
void CPageSysManageBillCheckSet::AppendOrgRow(const QString& name) { m_orgBlock->AppendRow(name); }
void CPageSysManageBillCheckSet::AppendGoodsRow(const QString& name) { m_goodsBlock->AppendRow(name); }
