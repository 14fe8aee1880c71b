/*
 * Runs the modal form that creates an expense bill or changes the head data of one, and sends the
 * result to the web service. The constructor only lays out empty controls; exec fills them once
 * from fields that must be set beforehand, with m_bModify deciding between a new bill's defaults
 * and the bill's own values. Choosing a company changes m_nOrgId and reloads the departments and
 * users. 确定 checks the entries in order, stops at the first bad one, and passes the rest to
 * SaveNewBill or SaveChangedBill. Both send through SendSave, and the dialog closes by accept only
 * after m_bSaved is set.
 */
#include "reimburse/CDlgReimburseBaseInfo.h"

#include "foundation/AnswerFailureText.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "reimburse/ReimbFormFigures.h"
#include "shell/PageRequestWait.h"
#include "shell/RunWithoutFreezing.h"
#include "uikit/ScreenFit.h"
#include "webservice/CWebServiceClient.h"
#include "webservice/ChangeOutcome.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The three limits count QString units after WithoutBlanks for the names and on the raw text for
// subject and business line. A text of exactly the limit passes: 28 units are accepted, 29
// refused.
constexpr int kMaxUserNameLength = 28;
constexpr int kMaxDepartmentLength = 32;
constexpr int kMaxTextLength = 64;
const QString kGeneralBillType = QStringLiteral("费用报销单");
const QString kTravelBillType = QStringLiteral("差旅费报销单");

// Dialog units of the 8-point dialog font to pixels.
QRect Du(int x, int y, int w, int h)
{
    // Multiplies before dividing, and each of the four values is cut to a whole pixel on its own.
    // Du(7, 7, 226, 84) gives x 10 (from 10.5), y 11 (from 11.375), width 339 and height 136 (from
    // 136.5).
    return QRect(x * 3 / 2, y * 13 / 8, w * 3 / 2, h * 13 / 8);
}

// Holds both lists of one answer, so that a single task can return them together.
struct DepartmentsAndUsers
{
    std::vector<DepartInfo> departs;
    std::vector<UserInfo> users;
};

DepartmentsAndUsers ReadDepartmentsAndUsers(int orgId)
{
    // The lambda takes orgId by value and fills a local result that is returned whole, so no
    // member of the dialog is touched while the call runs. The message is dropped here; the caller
    // gets the lists alone.
    return RunWithoutFreezing<DepartmentsAndUsers>([orgId] {
        DepartmentsAndUsers read;
        QString message;
        theWebClient.GetDepartAndUsers(orgId, &read.departs, &read.users, &message);
        return read;
    });
}

std::vector<CompanyInfo> ReadBillCompanies()
{
    // Only the companies are wanted; the four counts and the message are there because the call
    // has to write them somewhere.
    return RunWithoutFreezing<std::vector<CompanyInfo>>([] {
        std::vector<CompanyInfo> companies;
        int noSubmit = 0, wait = 0, noPass = 0, pass = 0;
        QString message;
        theWebClient.GetBillCompany(0, QString(), QString(), noSubmit, wait, noPass, pass, companies, message);
        return companies;
    });
}

// The text without its last character ("2026年" gives "2026").
QString WithoutLastCharacter(const QString& text)
{
    // An empty text, as a box without a chosen entry gives, stays empty.
    return text.left(qMax(0, text.size() - 1));
}

}  // namespace

// Builds the controls without any data. The fields that steer the form are read later, in
// OnInitDialog, so they can still be set between construction and exec.
CDlgReimburseBaseInfo::CDlgReimburseBaseInfo(QWidget* parent)
    : QDialog(parent)
{
    QFont font(QStringLiteral("MS Shell Dlg"));
    font.setPointSize(8);
    setFont(font);
    setWindowTitle(QStringLiteral("创建报销单"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    CreateControls();
}

CDlgReimburseBaseInfo::~CDlgReimburseBaseInfo() = default;

void CDlgReimburseBaseInfo::CreateControls()
{
    // In pixels the whole is 360 by 580 and the body 536 high, which leaves a strip of 44 for the
    // buttons.
    const QSize whole = Du(0, 0, 240, 357).size();
    // The three groups scroll where the screen is lower than the dialog (a laptop screen scaled
    // to 150 % or 200 %); the buttons stay in sight below them. Where the screen holds the whole
    // dialog it has its fixed size.
    const int bodyHeight = Du(0, 0, 240, 330).height();
    auto* body = new QWidget;
    body->setFixedSize(whole.width(), bodyHeight);
    auto* strip = new QWidget(this);
    strip->setFixedHeight(whole.height() - bodyHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new uikit::ScrollingBody(body, this), 1);
    layout->addWidget(strip);
    // The helpers below make children of body, so their rectangles count from the body's top left
    // corner and scroll with it.
    auto group = [body](const char* title, QRect rect) {
        auto* box = new QGroupBox(QString::fromUtf8(title), body);
        box->setGeometry(rect);
        return box;
    };
    auto label = [body](const char* text, QRect rect) {
        auto* caption = new QLabel(QString::fromUtf8(text), body);
        caption->setGeometry(rect);
        return caption;
    };
    auto combo = [body](bool editable, QRect rect) {
        auto* box = new QComboBox(body);
        box->setEditable(editable);
        // Text typed into an editable box stays in its line and does not join the list on Enter.
        box->setInsertPolicy(QComboBox::NoInsert);
        // The height comes from the box's own size hint; the height in the rectangle, 30 in the
        // calls below, has no effect.
        box->setGeometry(rect.x(), rect.y(), rect.width(), box->sizeHint().height());
        return box;
    };
    auto edit = [body](QRect rect) {
        auto* line = new QLineEdit(body);
        line->setGeometry(rect);
        return line;
    };

    group("录入人", Du(7, 7, 226, 84));
    label("公司 :", Du(25, 29, 22, 8));
    label("部门 :", Du(25, 48, 22, 8));
    label("姓名 :", Du(25, 67, 22, 8));
    m_labelEnteringCompany = label("", Du(55, 29, 158, 8));
    m_labelEnteringDepartment = label("", Du(55, 48, 158, 8));
    m_labelEnteringName = label("", Du(55, 67, 158, 8));

    group("报销人", Du(7, 95, 226, 86));
    label("公司 :", Du(25, 116, 22, 8));
    label("部门 :", Du(25, 137, 22, 8));
    label("姓名 :", Du(25, 158, 22, 8));
    m_comboCompany = combo(false, Du(64, 113, 140, 30));
    m_comboDepartment = combo(true, Du(64, 134, 140, 30));
    m_comboUser = combo(true, Du(64, 155, 140, 30));

    // The bill's boxes in one column, on rows of even height, each caption level with its box.
    group("报销单信息", Du(7, 187, 226, 138));
    // Rows lie 20 dialog units apart: row(3) is 260, and its caption starts at 263 to sit level
    // with the box.
    const auto row = [](int index) { return 200 + 20 * index; };
    label("报销单类型 :", Du(23, row(0) + 3, 50, 8));
    m_comboType = combo(false, Du(75, row(0), 118, 30));
    label("报销单年份 :", Du(23, row(1) + 3, 48, 8));
    m_comboYear = combo(false, Du(75, row(1), 118, 30));
    label("报销单月份 :", Du(23, row(2) + 3, 49, 8));
    m_comboMonth = combo(false, Du(75, row(2), 118, 30));
    label("报销单名称 :", Du(23, row(3) + 3, 47, 8));
    m_editBillName = edit(Du(75, row(3), 118, 14));
    // Shown by OnBnClickedOk when the name is taken, and hidden again once the name box gets the
    // focus.
    m_labelExists = label("* 已存在", Du(198, row(3) + 3, 34, 8));
    QPalette red = m_labelExists->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_labelExists->setPalette(red);
    m_labelExists->setAttribute(Qt::WA_TranslucentBackground);
    label("    项目名称 :", Du(23, row(4) + 3, 46, 8));
    m_editSubject = edit(Du(75, row(4), 118, 14));
    label("        业务线 :", Du(23, row(5) + 3, 46, 8));
    m_editBusiness = edit(Du(75, row(5), 118, 14));

    m_btnOk = new QPushButton(QStringLiteral("确定"), strip);
    // The position is written in whole-dialog units and moved up by the body's height, since the
    // strip has its own origin: 336 units are 546 pixels, less 536 leaves 10 from the strip's top.
    m_btnOk->setGeometry(Du(47, 336, 50, 14).translated(0, -bodyHeight));
    m_btnOk->setDefault(true);
    m_btnOk->setAutoDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("取消"), strip);
    m_btnCancel->setGeometry(Du(132, 336, 50, 14).translated(0, -bodyHeight));
    // With auto-default off, this button does not take the Enter key over from 确定 when it has the
    // focus.
    m_btnCancel->setAutoDefault(false);

    connect(m_btnOk, &QPushButton::clicked, this, &CDlgReimburseBaseInfo::OnBnClickedOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDlgReimburseBaseInfo::OnBnClickedCancel);
    // The activated signal comes from the user's choice only. Filling the box or setting its index
    // in code does not send it, so OnInitDialog causes no extra reload.
    connect(m_comboCompany, &QComboBox::activated, this, [this](int) { OnCbnSelchangeCompany(); });
    m_editBillName->installEventFilter(this);
    uikit::ResizeToScreen(*this);
    // Comes after ResizeToScreen, because it freezes the size reached there as the largest one.
    setMaximumSize(size());
}

// Fills the form before the modal loop starts, so the dialog first appears with its data in place.
int CDlgReimburseBaseInfo::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CDlgReimburseBaseInfo::OnInitDialog()
{
    // A second exec keeps what the user left in the form and reads nothing again.
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    m_labelExists->hide();
    setWindowTitle(m_bModify ? QStringLiteral("修改报销单") : QStringLiteral("创建报销单"));
    // The company of an existing bill is fixed: the request for a change in SaveChangedBill
    // carries no company.
    m_comboCompany->setEnabled(!m_bModify);

    m_labelEnteringCompany->setText(theCurrentUser.orgName);
    m_labelEnteringDepartment->setText(theCurrentUser.department);
    m_labelEnteringName->setText(theCurrentUser.name);

    // The list is kept because OnCbnSelchangeCompany and OnBnClickedOk turn a company's name back
    // into its id through it. The entry matching m_nOrgId also sets m_strCompanyName, which
    // SaveChangedBill later compares with.
    m_vecCompanies = ReadBillCompanies();
    m_comboCompany->clear();
    for (const CompanyInfo& company : m_vecCompanies) {
        m_comboCompany->addItem(company.orgName);
        if (company.orgId == m_nOrgId) {
            m_comboCompany->setCurrentIndex(m_comboCompany->count() - 1);
            m_strCompanyName = company.orgName;
        }
    }
    // A drop-down list shows nothing until an entry is chosen.
    if (m_strCompanyName.isEmpty())
        m_comboCompany->setCurrentIndex(-1);

    LoadDepartmentsAndUsers();
    FillYearBox();
    FillTypeBox();
    FillMonthBox();

    m_editBillName->setText(m_strReimbName);
    m_editSubject->setText(m_strSubject);
    m_editBusiness->setText(m_strBusiness);
}

// Each entry carries its type number as item data; OnBnClickedOk reads that number and not the
// caption.
void CDlgReimburseBaseInfo::FillTypeBox()
{
    m_comboType->clear();
    m_comboType->addItem(kGeneralBillType, kGeneralReimbursementType);
    m_comboType->setCurrentIndex(0);
    // A bill of another type keeps it on offer and chosen: 确定 without a change must not turn a
    // travel bill into a general one.
    if (!m_bModify || m_nReimbType <= 0 || m_nReimbType == kGeneralReimbursementType)
        return;
    // Chooses the caption for a type that is not the general one. A stored name is used unless it
    // is empty or is the general bill's name, which would contradict the number; then a travel
    // bill gets 差旅费报销单, and another type shows its number as digits.
    const QString own = m_strReimbType.isEmpty() || m_strReimbType == kGeneralBillType
                            ? (m_nReimbType == kTravelReimbursementType ? kTravelBillType : QString::number(m_nReimbType))
                            : m_strReimbType;
    m_comboType->addItem(own, m_nReimbType);
    m_comboType->setCurrentIndex(1);
}

// Offers last year, this year and next year. In 2026 these are 2025年, 2026年 and 2027年, so index 1
// is the current year for a new bill.
void CDlgReimburseBaseInfo::FillYearBox()
{
    const int year = platform::Now().date().year();
    m_comboYear->clear();
    for (int y = year - 1; y <= year + 1; ++y)
        m_comboYear->addItem(QStringLiteral("%1年").arg(y));
    if (!m_bModify) {
        m_comboYear->setCurrentIndex(1);
        return;
    }
    // The part before the first dash: "2026-3" gives "2026".
    const QString billYear = m_strBillTime.section(QLatin1Char('-'), 0, 0);
    const QString entry = billYear + QStringLiteral("年");
    int found = m_comboYear->findText(entry, Qt::MatchFixedString);
    // An older (or later) bill keeps its year: it joins the box instead of being sent empty.
    bool digits = !billYear.isEmpty();
    // Only a year made wholly of digits may join the box; an empty or garbled bill time adds no
    // entry.
    for (const QChar c : billYear)
        digits = digits && c.isDigit();
    if (found < 0 && digits) {
        m_comboYear->addItem(entry);
        // The added year lands at the end and sorting moves it, so its index is looked up afresh.
        // In 2026 a bill of 2023 is appended at index 3 and ends up at index 0.
        m_comboYear->model()->sort(0);
        found = m_comboYear->findText(entry, Qt::MatchFixedString);
    }
    m_comboYear->setCurrentIndex(found);
}

void CDlgReimburseBaseInfo::FillMonthBox()
{
    m_comboMonth->clear();
    for (int month = 1; month <= 12; ++month)
        m_comboMonth->addItem(QStringLiteral("%1月").arg(month));
    if (!m_bModify) {
        m_comboMonth->setCurrentIndex(platform::Now().date().month() - 1);
        return;
    }
    // Skips four digits of the year and the dash: "2026-3" leaves "3".
    const QString month = m_strBillTime.mid(5);
    int found = -1;
    // Stops at the first entry containing the month, and the ascending order makes that the right
    // one: "1" also occurs in 10月, 11月 and 12月, but 1月 comes first.
    for (int i = 0; i < m_comboMonth->count() && found < 0; ++i) {
        if (m_comboMonth->itemText(i).contains(month))
            found = i;
    }
    m_comboMonth->setCurrentIndex(found);
}

// Reads by m_nOrgId, which must be set before. The old lists are emptied ahead of the read, so
// none of the former company's people remain while the call runs.
void CDlgReimburseBaseInfo::LoadDepartmentsAndUsers()
{
    m_vecDeparts.clear();
    m_vecUsers.clear();
    DepartmentsAndUsers read = ReadDepartmentsAndUsers(m_nOrgId);
    m_vecDeparts = std::move(read.departs);
    m_vecUsers = std::move(read.users);
    FillDepartmentAndUserBoxes();
}

void CDlgReimburseBaseInfo::FillDepartmentAndUserBoxes()
{
    m_comboDepartment->clear();
    m_comboUser->clear();
    for (const DepartInfo& depart : m_vecDeparts)
        m_comboDepartment->addItem(depart.department);
    for (const UserInfo& user : m_vecUsers)
        m_comboUser->addItem(user.name);
    // A new bill starts with the first department and the first user; an empty list leaves its box
    // without a choice.
    if (!m_bModify) {
        m_comboDepartment->setCurrentIndex(m_comboDepartment->count() > 0 ? 0 : -1);
        m_comboUser->setCurrentIndex(m_comboUser->count() > 0 ? 0 : -1);
        return;
    }
    // The last entry equal to the bill's own stays chosen; without one the box shows none.
    auto choose = [](QComboBox* box, const QString& text) {
        int chosen = -1;
        for (int i = 0; i < box->count(); ++i) {
            if (box->itemText(i) == text)
                chosen = i;
        }
        // Set even when nothing matched: adding the first entry to an empty box makes it current,
        // and without the -1 a bill whose department is no longer listed would show somebody
        // else's.
        box->setCurrentIndex(chosen);
        if (chosen < 0)
            box->setEditText(QString());
    };
    choose(m_comboDepartment, m_strDepartment);
    choose(m_comboUser, m_strUserName);
}

// Turns the chosen name into m_nOrgId first, since the reload reads by that field.
void CDlgReimburseBaseInfo::OnCbnSelchangeCompany()
{
    const QString text = m_comboCompany->currentText();
    for (const CompanyInfo& company : m_vecCompanies) {
        if (company.orgName == text)
            m_nOrgId = company.orgId;
    }
    // FillDepartmentAndUserBoxes clears the boxes too, but only after the read; clearing here
    // keeps the former company's entries from showing during the wait.
    m_comboDepartment->clear();
    m_comboUser->clear();
    LoadDepartmentsAndUsers();
}

void CDlgReimburseBaseInfo::OnEnSetfocusBillName()
{
    m_labelExists->hide();
}

bool CDlgReimburseBaseInfo::eventFilter(QObject* watched, QEvent* event)
{
    // Only looks on: the event still goes to the base class, so the name box takes the focus as
    // usual.
    if (watched == m_editBillName && event->type() == QEvent::FocusIn)
        OnEnSetfocusBillName();
    return QDialog::eventFilter(watched, event);
}

void CDlgReimburseBaseInfo::OnBnClickedCancel()
{
    reject();
}

// Both callers read their results directly after this returns, so it must come back only when
// request has run. That is also what lets the lambdas hold request by reference.
void CDlgReimburseBaseInfo::SendSave(const std::function<void()>& request)
{
    // The dialog takes no press while the save waits: disabled, it drops the presses the window
    // system held back meanwhile too.
    m_bSaving = true;
    KeepKeyboardWhileDisabled(
        *this,
        [&request] {
            // The request leaves its results in the caller's variables; the bool is there only
            // because the wait returns a value.
            RunWithoutFreezing<bool>([&request] {
                request();
                return true;
            });
        },
        HeldInput::Drop);
    m_bSaving = false;
}

// Shows the reason and leaves the dialog open with its entries. It returns nothing, so a void
// method can end with it in one statement.
void CDlgReimburseBaseInfo::Refuse(const QString& text)
{
    platform::ShowMessage(text, platform::MsgOk | platform::MsgIconError);
}

void CDlgReimburseBaseInfo::OnBnClickedOk()
{
    // A press that comes while the save waits (the button's own, or one the window system held
    // back until the wait ended) would send the request a second time: one bill would become two.
    if (m_bSaving || m_bSaved)
        return;
    const QString userName = WithoutBlanks(m_comboUser->currentText());
    const QString department = WithoutBlanks(m_comboDepartment->currentText());
    const QString companyName = WithoutBlanks(m_comboCompany->currentText());
    // The general type stands in when no entry is chosen.
    const int type = m_comboType->currentIndex() < 0 ? kGeneralReimbursementType : m_comboType->currentData().toInt();

    if (userName.isEmpty())
        return Refuse(QStringLiteral("报销人不能为空！"));
    if (userName.size() > kMaxUserNameLength)
        return Refuse(QStringLiteral("报销人长度不能大于28字!"));
    if (department.isEmpty())
        return Refuse(QStringLiteral("部门不能为空！"));
    if (department.size() > kMaxDepartmentLength)
        return Refuse(QStringLiteral("部门长度不能大于32字!"));
    if (companyName.isEmpty())
        return Refuse(QStringLiteral("公司不能为空！"));

    int orgId = -1;
    for (const CompanyInfo& company : m_vecCompanies) {
        if (company.orgName == companyName) {
            orgId = company.orgId;
            break;
        }
    }
    // A name typed that is not in the list goes out as typed, with no user id.
    int uid = -1;
    for (const UserInfo& user : m_vecUsers) {
        if (user.name == userName) {
            uid = user.uid;
            break;
        }
    }

    const QString billName = WithoutBlanks(m_editBillName->text());
    if (billName.isEmpty())
        return Refuse(QStringLiteral("报销单名称不能为空！"));
    if (billName.size() > kMaxTextLength)
        return Refuse(QStringLiteral("报销单名称长度不能大于64个字！"));
    // A bill under change may keep its own name: when bill 12 is saved unchanged, its entry is
    // passed over, while another bill of that name stops the save. The comparison covers the bills
    // in m_vecBills and shows the mark beside the box instead of a message.
    for (const ReimbBillInfo& bill : m_vecBills) {
        if (bill.billName == billName && (!m_bModify || bill.bid != m_nBillId)) {
            m_labelExists->show();
            return;
        }
    }

    // The unit is cut off before the number is read: "3月" gives "3" and then 3. An empty box gives
    // 0. A new bill sends the numbers, a changed one the texts.
    const QString yearText = WithoutLastCharacter(m_comboYear->currentText());
    const QString monthText = WithoutLastCharacter(m_comboMonth->currentText());
    const int year = yearText.toInt();
    const int month = monthText.toInt();

    // Both may stay empty, and they go out as typed, without WithoutBlanks.
    const QString subject = m_editSubject->text();
    const QString business = m_editBusiness->text();
    if (subject.size() > kMaxTextLength)
        return Refuse(QStringLiteral("项目名称长度不能大于64个字！"));
    if (business.size() > kMaxTextLength)
        return Refuse(QStringLiteral("业务线长度不能大于64个字！"));

    if (!m_bModify)
        SaveNewBill(uid, userName, billName, orgId, companyName, type, department, subject, business, year, month);
    else
        SaveChangedBill(uid, userName, billName, companyName, type, department, subject, business, yearText,
                        monthText);
}

void CDlgReimburseBaseInfo::SaveNewBill(int uid, const QString& userName, const QString& billName, int orgId,
                                        const QString& orgName, int type, const QString& department,
                                        const QString& subject, const QString& business, int year, int month)
{
    // Writes the month without a leading zero, "2026-3", in the form that FillYearBox and
    // FillMonthBox take apart.
    m_strBillTime = QStringLiteral("%1-%2").arg(year).arg(month);
    // Gathers what the call writes. It lives in this method and is captured by reference, while
    // the inputs are copied into the lambda.
    struct Created
    {
        int code = 0;
        int bid = 0;
        QString message;
    };
    const int previousId = m_nBillId;
    Created created;
    SendSave([=, &created] {
        // The call starts from the id held so far, so if it leaves bid alone, m_nBillId keeps its
        // value.
        created.bid = previousId;
        created.code = theWebClient.CreateBill(uid, userName, billName, orgId, orgName, type, department, subject,
                                               business, year, month, created.bid, created.message);
    });
    m_nBillId = created.bid;
    m_strSavedName = billName;
    // An unknown outcome means the bill may exist although the code is not 0. It is closed like a
    // success, because another press of 确定 could create the bill twice; m_bOutcomeUnknown lets the
    // two be told apart afterwards.
    m_bOutcomeUnknown = webservice::ChangeOutcomeOf(created.code) == webservice::ChangeOutcome::Unknown;
    if (created.code != 0 && !m_bOutcomeUnknown)
        return Refuse(AnswerFailureText(created.code, created.message));
    // From here on OnBnClickedOk returns at once, so a late press sends nothing more.
    m_bSaved = true;
    accept();
}

// Returns a copy of the invoices of the bill being changed, or an empty list when m_vecBills does
// not hold that bill; SaveChangedBill then asks no question.
std::vector<InvoiceInfo> CDlgReimburseBaseInfo::ModifiedBillInvoices() const
{
    for (const ReimbBillInfo& bill : m_vecBills) {
        if (bill.bid == m_nBillId)
            return bill.invoices;
    }
    return {};
}

void CDlgReimburseBaseInfo::SaveChangedBill(int uid, const QString& userName, const QString& billName,
                                            const QString& companyName, int type,
                                            const QString& department, const QString& subject,
                                            const QString& business, const QString& yearText,
                                            const QString& monthText)
{
    // Another reimburser or another type takes the bill without its invoices: the service hands
    // them back. The user is told so first and may keep the bill as it is.
    const bool reimburserChanged = companyName != WithoutBlanks(m_strCompanyName) ||
                                   department != WithoutBlanks(m_strDepartment) ||
                                   userName != WithoutBlanks(m_strUserName) || type != m_nReimbType;
    // Stays empty unless the reimburser or the type changed. The comparison above runs
    // WithoutBlanks over the stored names too, so that blanks in them do not count as a change.
    QStringList ids;
    if (reimburserChanged) {
        for (const InvoiceInfo& invoice : ModifiedBillInvoices())
            ids << QString::number(invoice.invId);
    }
    // Asks only when invoices would really leave the bill. An answer other than OK ends here with
    // nothing sent and the form still open.
    if (!ids.isEmpty() &&
        platform::ShowMessage(QStringLiteral("更改报销人或报销单类型后，报销单中的%1张发票将移出本报销单，"
                                             "是否继续？")
                                  .arg(ids.size()),
                              platform::MsgOkCancel | platform::MsgIconWarning) != platform::AnswerOk)
        return;
    // With invoices 11, 12 and 15 and a new reimburser, the question names 3 and the call gets
    // "11,12,15" with delflag 1. The same change on a bill without invoices sends an empty text,
    // still with 1; no such change sends an empty text with 0.
    const QString invIds = ids.join(QLatin1Char(','));
    const int delflag = reimburserChanged ? 1 : 0;
    const int bid = m_nBillId;
    int code = 0;
    SendSave([=, &code] {
        code = theWebClient.JumpBill(bid, uid, userName, department, billName, type, subject, business, invIds,
                                     yearText, monthText, delflag);
    });
    // A code other than 0 keeps the dialog open. m_bSaved is still unset and SendSave has cleared
    // m_bSaving, so 确定 can be pressed again.
    if (code != 0)
        return Refuse(AnswerFailureText(code, QString()));
    m_bSaved = true;
    accept();
}
