/*
 * Saves a user and then binds him to client companies ticked in a list. The first exec runs
 * OnInitDialog, which fills the fields, loads the companies and sets the controls by the signed-in
 * user's role, so SetUser must come before it. The ticks are compared with m_boundIds, the
 * bindings found at loading, and only the differences are sent. User and rights are two requests
 * in that order, because binding a new user needs the uid that the first one returns; m_userAdded
 * lets a retry skip the first.
 */
#include "admin/CDlgUserManageUserAdd.h"

#include "admin/CompanyListRequest.h"
#include "admin/ConfiguredCompanies.h"
#include "admin/UserManageRoles.h"
#include "foundation/CCommonTool.h"
#include "platform/MessageBox.h"
#include "shell/AccountDialogKit.h"
#include "shell/AccountInputRules.h"
#include "uikit/CGdipButton.h"
#include "uikit/CHeaderCtrlCl.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/ReportListSizing.h"
#include "uikit/ScreenFit.h"
#include "webservice/CWebServiceClient.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

using namespace AccountDialogKit;
using namespace UserManageRoles;

namespace {

// The blank first title belongs to the check box column. The other eight follow the order of the
// cells in FillRightsList, so a change to one list needs the same change in the other.
const QStringList kRightsTitles = {QStringLiteral("   "),      QStringLiteral("公司名称"),   QStringLiteral("纳税人识别号"),
                                   QStringLiteral("公司地址"), QStringLiteral("公司电话"),   QStringLiteral("开户行"),
                                   QStringLiteral("开户行账号"), QStringLiteral("审核人"), QStringLiteral("备注")};

// "3,8," as the service takes id lists.
QString IdText(const std::vector<int>& ids)
{
    // No ids give an empty text; ApplyCompanyRights sends that when only one of its two lists has
    // entries.
    QString text;
    for (int id : ids)
        text += QString::number(id) + QLatin1Char(',');
    return text;
}

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Serves the dialog's three requests: added is filled by AddUser only, saved by UpdateUser only,
// and AssignOrg uses neither.
struct SaveAnswer
{
    // Counts as a failure until a request has set it, since the callers take only 0 as success.
    int code = -1;
    QString message;
    AddUserResult added;
    UserInfo saved;
};

}  // namespace

CDlgUserManageUserAdd::CDlgUserManageUserAdd(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgUserManageUserAdd"));
    setWindowTitle(QStringLiteral("新增"));
    m_companyName = theCurrentUser.orgName;

    auto* layout = new QVBoxLayout(this);
    // The fields and the rights list scroll where the screen is too small for them (a laptop
    // screen scaled to 150 %); the message line and the buttons stay in sight below them.
    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    // The outer layout already has margins; a second set would indent the groups against the
    // message line and the buttons.
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(layout->spacing());
    layout->addWidget(new uikit::ScrollingBody(body, this), 1);
    auto* userGroup = new QGroupBox(QStringLiteral("用户信息"), body);
    auto* form = new QGridLayout(userGroup);
    bodyLayout->addWidget(userGroup);
    m_companyEdit = AddLabelledEdit(form, QStringLiteral("公司名称:"), QStringLiteral("company"));
    m_companyEdit->setReadOnly(true);
    // Tab passes over the read-only field, while a click still focuses it so that its text can be
    // selected and copied.
    m_companyEdit->setFocusPolicy(Qt::ClickFocus);
    m_departmentEdit = AddLabelledEdit(form, QStringLiteral("部门:"), QStringLiteral("department"));
    m_roleList = new QComboBox(userGroup);
    m_roleList->setObjectName(QStringLiteral("role"));
    // Read once before anything is added: the label at this row makes rowCount() grow, and a
    // second call would put the combo box one row lower.
    const int roleRow = form->rowCount();
    form->addWidget(new QLabel(QStringLiteral("用户权限:"), userGroup), roleRow, 0);
    form->addWidget(m_roleList, roleRow, 1);
    m_nameEdit = AddLabelledEdit(form, QStringLiteral("用户名:"), QStringLiteral("name"));
    m_mobileEdit = AddLabelledEdit(form, QStringLiteral("手机号:"), QStringLiteral("mobile"));
    AcceptDigitsOnly(m_mobileEdit);
    m_emailEdit = AddLabelledEdit(form, QStringLiteral("邮箱:"), QStringLiteral("email"));

    auto* rightsGroup = new QGroupBox(QStringLiteral("公司权限"), body);
    auto* rightsLayout = new QVBoxLayout(rightsGroup);
    bodyLayout->addWidget(rightsGroup, 1);
    auto* searchRow = new QHBoxLayout;
    m_searchEdit = new QLineEdit(rightsGroup);
    m_searchEdit->setObjectName(QStringLiteral("companyFilter"));
    m_searchButton = MakePictureButton(rightsGroup, QStringLiteral("搜索"), 492);
    m_searchButton->setFixedSize(72, 26);
    searchRow->addWidget(m_searchEdit);
    searchRow->addWidget(m_searchButton);
    searchRow->addStretch(1);
    rightsLayout->addLayout(searchRow);
    m_rightsList = new CListCtrlCl(rightsGroup);
    m_rightsList->setObjectName(QStringLiteral("rights"));
    m_rightsList->setMinimumSize(720, 220);
    rightsLayout->addWidget(m_rightsList, 1);
    m_count = new QLabel(rightsGroup);
    m_count->setObjectName(QStringLiteral("count"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rightsLayout->addWidget(m_count);

    m_error = MakeStatusLine(this);
    layout->addWidget(m_error);
    m_confirm = AddConfirmCancelRow(this, layout, QStringLiteral("确定"), 479, 478);

    connect(m_confirm, &QAbstractButton::clicked, this, &CDlgUserManageUserAdd::OnConfirm);
    connect(m_searchButton, &QAbstractButton::clicked, this, &CDlgUserManageUserAdd::OnSearchCompanies);
    connect(m_rightsList, &CListCtrlCl::itemClicked, this, &CDlgUserManageUserAdd::OnRightsClick);
    connect(m_rightsList, &CListCtrlCl::itemDoubleClicked, this, &CDlgUserManageUserAdd::OnRightsDblClk);
    connect(m_rightsList, &CListCtrlCl::columnClicked, this, &CDlgUserManageUserAdd::OnHeaderItemClick);
    connect(m_rightsList, &CListCtrlCl::checkChanged, this, [this](int row, bool checked) {
        // The list flips a box under the mouse (or by the space bar) on its own: that flip is the
        // click's one flip for a super administrator, and no flip at all for anyone else.
        if (!MayAssignCompanies(theCurrentUser.userRole)) {
            m_rightsList->SetCheck(row, !checked);
            return;
        }
        // Tells OnRightsClick that this row's box has been flipped already, so that it does not
        // flip it back.
        m_rowFlippedByList = row;
        UpdateHeaderCheck();
    });
    // Mouse presses in an item view go to its viewport, not to the list widget, so the filter has
    // to sit there.
    m_rightsList->viewport()->installEventFilter(this);
}

void CDlgUserManageUserAdd::SetUser(const UserInfo& user)
{
    m_addMode = false;
    m_editedUser = user;
    // The quota has no control here. It is carried along and sent back with the user by OnConfirm;
    // a value set earlier by SetQuota is replaced.
    m_quota = user.quota;
    // If no name is found, the signed-in user's company name from the constructor stays.
    const QString company = ConfiguredCompanies::NameOf(user.orgId);
    if (!company.isEmpty())
        m_companyName = company;
}

int CDlgUserManageUserAdd::exec()
{
    // The controls are filled once per dialog object, so running exec again keeps what was typed
    // and ticked. A direct call of OnInitDialog beforehand counts as that one time.
    if (!m_initialised)
        OnInitDialog();
    return QDialog::exec();
}

void CDlgUserManageUserAdd::OnInitDialog()
{
    m_initialised = true;
    m_companyEdit->setText(m_companyName);
    if (!m_addMode) {
        m_departmentEdit->setText(m_editedUser.department);
        m_nameEdit->setText(m_editedUser.name);
        m_mobileEdit->setText(m_editedUser.mobile);
        m_emailEdit->setText(m_editedUser.email);
        setWindowTitle(QStringLiteral("修改"));
    }
    // The role cannot be changed here: the list offers only the one role.
    m_roleList->clear();
    m_roleList->addItem(m_addMode ? kFinance : m_editedUser.userRole);
    m_roleList->setCurrentIndex(0);
    // The order matters: the columns must exist before rows are filled in, the header box is
    // derived from the finished rows, and the focus test below needs the enabled states that
    // EnableControls sets.
    SetupRightsList();
    LoadCompanyRights();
    EnableControls();
    UpdateHeaderCheck();
    // The company is not typed here: typing starts at the department.
    if (m_departmentEdit->isEnabled())
        m_departmentEdit->setFocus();
    uikit::ResizeToScreen(*this);
}

void CDlgUserManageUserAdd::SetupRightsList()
{
    m_rightsList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rightsList->SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kCheckBoxes | CListCtrlCl::kHeaderDragDrop
                                   | CListCtrlCl::kFullRowSelect);
    m_rightsList->SetHeaderBkColor(30, 144, 255, 5);
    uikit::ApplyScaledListSizes(*m_rightsList, theCommonTool.GetDpiScale());
    // Old columns go first, so running this again does not double them. Column 0 is deleted each
    // time because the remaining columns move down.
    while (m_rightsList->GetColumnCount() > 0)
        m_rightsList->DeleteColumn(0);
    for (int column = 0; column < kRightsTitles.size(); ++column)
        m_rightsList->InsertColumn(column, kRightsTitles.at(column));
    FitRightsColumns();
}

void CDlgUserManageUserAdd::LoadCompanyRights()
{
    const bool editingHimself = !m_addMode && m_editedUser.uid == theCurrentUser.uid;
    // A finance user gets the company list only for his own account. For anyone else, a new user
    // included, no request is sent and the list stays empty.
    if (theCurrentUser.userRole == kFinance && !editingHimself) {
        m_rightsCompanies.clear();
        return;
    }
    const CompanyListAnswer answer = FetchCompanyList(this, QString());
    if (answer.code != 0)
        return;
    m_rightsCompanies = answer.companies;
    // This is the only place that sets the known bindings. A search changes the listed companies
    // but not these ids, so they stay the basis for working out the changes.
    m_boundIds.clear();
    if (!m_addMode) {
        // A company counts as bound when the edited user's uid is among its operators. For uid 7,
        // company 3 with operators 5 and 7 is bound and company 8 with operator 5 is not, which
        // gives {3}. A new user starts with none.
        for (const CompanyInfo& company : m_rightsCompanies) {
            const bool bound = std::any_of(company.operators.begin(), company.operators.end(),
                                           [this](const IntTextPair& op) { return op.number == m_editedUser.uid; });
            if (bound)
                m_boundIds.push_back(company.orgId);
        }
    }
    FillRightsList();
}

// Row n shows m_rightsCompanies[n], and ComputeRightsChanges turns rows back into ids by this
// position. Whoever replaces the vector must therefore refill the list, and the rows must not be
// sorted on their own.
void CDlgUserManageUserAdd::FillRightsList()
{
    m_rightsList->DeleteAllItems();
    for (const CompanyInfo& company : m_rightsCompanies) {
        const int row = m_rightsList->InsertItem(m_rightsList->GetItemCount(), QString());
        // Cell 0, the company name, goes into column 1, because column 0 holds only the check box.
        const QStringList cells = {company.orgName,     company.dutyNo,    company.address,
                                   company.mobile,      company.openingBank, company.accountNo,
                                   OperatorNames(company, QStringLiteral("，")), company.mome};
        for (int column = 0; column < cells.size(); ++column)
            m_rightsList->SetItemText(row, column + 1, cells.at(column));
        // The box shows the binding found at loading, so a refill puts back the stored state and
        // not the ticks made since.
        m_rightsList->SetCheck(row, IsBound(company.orgId));
    }
    m_count->setText(QStringLiteral("共：%1条").arg(m_rightsCompanies.size()));
    FitRightsColumns();
}

void CDlgUserManageUserAdd::FitRightsColumns()
{
    uikit::FitColumnsToTextAndTitle(*m_rightsList, 0);
}

void CDlgUserManageUserAdd::EnableControls()
{
    // In add mode m_editedUser is not filled yet, so its uid is compared only when a user is being
    // changed.
    const bool editingHimself = !m_addMode && m_editedUser.uid == theCurrentUser.uid;
    const UserDialogAccess access = UserDialogAccessFor(m_addMode, theCurrentUser.userRole, editingHimself);
    for (QLineEdit* field : {m_departmentEdit, m_nameEdit, m_emailEdit})
        field->setEnabled(access.fieldsEnabled);
    m_companyEdit->setEnabled(access.fieldsEnabled);
    m_mobileEdit->setEnabled(access.mobileEnabled);
    // Without the right to save, the button disappears instead of turning grey.
    m_confirm->setVisible(access.confirmShown);
    m_rightsList->EnableWindow(access.rightsEnabled);
    m_roleList->setEnabled(access.roleEnabled);
    m_rightsList->ShowHeaderCheckBox(access.selectAllShown);
    m_searchEdit->setEnabled(access.searchEnabled);
    m_searchButton->setEnabled(access.searchEnabled);
    m_searchButton->SetEnabledLook(access.searchEnabled);
}

void CDlgUserManageUserAdd::UpdateHeaderCheck()
{
    m_rightsList->SetHeaderCheckFromRows();
}

// Runs before the list handles the press. A click on a box thus goes in three steps: the row is
// forgotten here, the list flips the box and the row is noted, then OnRightsClick finds it.
// Without the reset, a flip made by the space bar would swallow the next click on that row. The
// event is passed on, so the list still gets the press.
bool CDlgUserManageUserAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_rightsList->viewport() && event->type() == QEvent::MouseButtonPress)
        m_rowFlippedByList = -1;
    return QDialog::eventFilter(watched, event);
}

// Flips the box for a click in column 0 beside the box itself. For a click on the box of row 4 the
// list has flipped it and noted 4, so nothing more happens here; a click beside it finds -1 and
// flips it now. Other columns change no box.
void CDlgUserManageUserAdd::OnRightsClick(int row, int column)
{
    if (!MayAssignCompanies(theCurrentUser.userRole))
        return;
    m_clickedRow = row;
    m_clickedColumn = column;
    // A click on the box itself was flipped by the list already.
    if (row >= 0 && column == 0 && m_rowFlippedByList != row)
        m_rightsList->SetCheck(row, !m_rightsList->GetCheck(row));
    m_rowFlippedByList = -1;
    UpdateHeaderCheck();
}

void CDlgUserManageUserAdd::OnRightsDblClk(int row, int column)
{
    if (!MayAssignCompanies(theCurrentUser.userRole)) {
        platform::ShowMessage(QStringLiteral("当前[登录用户]不能修改/指派[代账公司]！"), platform::MsgIconError);
        return;
    }
    m_clickedRow = row;
    m_clickedColumn = column;
    if (row < 0)
        return;
    // The column does not matter here, unlike for a single click.
    m_rightsList->SetCheck(row, !m_rightsList->GetCheck(row));
    UpdateHeaderCheck();
}

void CDlgUserManageUserAdd::OnHeaderItemClick(int column)
{
    // EnableControls decides whether the header box is shown; where it is hidden, a click on the
    // header changes no row.
    if (column != 0 || !(m_rightsList->GetExtendedStyle() & CListCtrlCl::kCheckBoxes)
        || !m_rightsList->GetHeaderCtrl()->m_checkBoxShown)
        return;
    m_rightsList->FlipAllChecks();
}

void CDlgUserManageUserAdd::OnSearchCompanies()
{
    const CompanyListAnswer answer = FetchCompanyList(this, m_searchEdit->text());
    // After a failed request the former companies stay and are listed again below.
    if (answer.code == 0)
        m_rightsCompanies = answer.companies;
    FillRightsList();
}

void CDlgUserManageUserAdd::keyPressEvent(QKeyEvent* event)
{
    // Enter never closes the dialog; in the company filter it searches.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_searchEdit->hasFocus())
            OnSearchCompanies();
        // The base class is not called for Enter, since QDialog would press its default button.
        // Other keys, such as Escape, still reach it.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString CDlgUserManageUserAdd::errorText() const
{
    return m_error->text();
}

bool CDlgUserManageUserAdd::IsBound(int orgId) const
{
    return Contains(m_boundIds, orgId);
}

// Compares the ticks with the known bindings. With {3, 8} bound and companies 3 and 5 listed, 3
// unticked and 5 ticked, the result is bind {5} and unbind {3}; 8 is not listed and stays bound.
void CDlgUserManageUserAdd::ComputeRightsChanges()
{
    // A retry after a refusal runs this again; without the clearing, the same ids would be added
    // twice.
    m_bindIds.clear();
    m_unbindIds.clear();
    // Only the listed companies count: one searched away is neither bound nor unbound.
    for (int row = 0; row < m_rightsList->GetItemCount() && row < static_cast<int>(m_rightsCompanies.size()); ++row) {
        const int orgId = m_rightsCompanies[static_cast<size_t>(row)].orgId;
        const bool checked = m_rightsList->GetCheck(row);
        if (checked && !IsBound(orgId))
            m_bindIds.push_back(orgId);
        else if (!checked && IsBound(orgId))
            m_unbindIds.push_back(orgId);
    }
}

bool CDlgUserManageUserAdd::ApplyCompanyRights()
{
    if (!MayAssignCompanies(theCurrentUser.userRole))
        return false;
    // No difference means nothing to send, which counts as success.
    if (m_bindIds.empty() && m_unbindIds.empty())
        return true;
    // For a new user this uid is valid only after AddUser has put the returned user into
    // m_editedUser.
    const QString treasurer = QString::number(m_editedUser.uid);
    const QString bind = IdText(m_bindIds);
    const QString unbind = IdText(m_unbindIds);
    const SaveAnswer answer = CallService<SaveAnswer>(this, [treasurer, bind, unbind] {
        SaveAnswer result;
        result.code = theWebClient.AssignOrg(treasurer, bind, unbind, &result.message);
        return result;
    });
    if (answer.code != 0) {
        // The service's reason does not come back with a refused assignment: its code says why.
        m_error->setText(answer.message.isEmpty() ? theCommonTool.GetErrorMessage(answer.code) : answer.message);
        return false;
    }
    return true;
}

void CDlgUserManageUserAdd::OnConfirm()
{
    m_error->clear();
    // Once the user exists, 确定 only retries what is left: the company rights.
    if (m_addMode && m_userAdded) {
        // Worked out again, because ticks may have changed since the refused attempt.
        ComputeRightsChanges();
        if (ApplyCompanyRights())
            accept();
        return;
    }

    // Blanks go before the checks, so a department or name made of blanks alone counts as missing.
    // Mobile number and email are checked and sent as typed.
    const QString department = AccountInputRules::WithoutBlanks(m_departmentEdit->text());
    const QString name = AccountInputRules::WithoutBlanks(m_nameEdit->text());
    const QString mobile = m_mobileEdit->text();
    const QString email = m_emailEdit->text();
    // Counts code points, not UTF-16 units: a rare character that takes two QChars counts as 1, so
    // such a name alone is refused as too short. Lengths 2 to 24 are accepted.
    const qsizetype nameLength = name.toUcs4().size();
    QString problem;
    // The first problem ends the chain. CheckMobileNumber returns 0 for a bad number and writes
    // its reason into problem; the empty branch keeps the later checks from replacing it.
    if (department.isEmpty())
        problem = QStringLiteral("请填写部门名称！");
    else if (name.isEmpty())
        problem = QStringLiteral("请填写用户姓名！");
    else if (mobile.isEmpty())
        problem = QStringLiteral("请填写手机号码！");
    else if (theCommonTool.CheckMobileNumber(mobile, problem) == 0)
        ;  // the tool's reason is in problem
    else if (!email.isEmpty() && !AccountInputRules::IsValidEmail(email))
        problem = QStringLiteral("邮箱格式不正确!");
    else if (nameLength < 2)
        problem = QStringLiteral("用户名不得少于2位");
    else if (nameLength > 24)
        problem = QStringLiteral("用户名最长不得超过24位");
    if (!problem.isEmpty()) {
        m_error->setText(problem);
        return;
    }
    // Only prepared here; the ids are sent after the user himself has been saved.
    ComputeRightsChanges();

    UserInfo user;
    user.name = name;
    user.mobile = mobile;
    user.email = email;
    user.department = department;
    user.orgName = m_companyName;
    // A changed user stays in his own company; a new one joins the signed-in user's.
    user.orgId = m_addMode ? theCurrentUser.orgId : m_editedUser.orgId;
    user.userRole = m_addMode ? kFinance : m_editedUser.userRole;
    user.quota = m_quota;
    if (m_addMode) {
        if (AddUser(user))
            accept();
        return;
    }
    // Only a change carries a uid; a new user gets his from the service.
    user.uid = m_editedUser.uid;
    UpdateUser(user);
}

bool CDlgUserManageUserAdd::AddUser(const UserInfo& user)
{
    const SaveAnswer answer = CallService<SaveAnswer>(this, [user] {
        SaveAnswer result;
        result.code = theWebClient.AddUser({user}, &result.added, &result.message);
        return result;
    });
    if (answer.code != 0) {
        m_error->setText(answer.message);
        return false;
    }
    // Code 0 can still come with a refusal of the entry. One user was sent, so the first text is
    // his.
    if (!answer.added.errorInfo.empty()) {
        m_error->setText(answer.added.errorInfo.front());
        if (!ConfiguredCompanies::HasDepartmentNamed(user.department))
            ConfiguredCompanies::RefreshDepartmentsOf(this, user.orgId);
        return false;
    }
    // Set before the rights are sent: if those are refused, the next 确定 must not add the same user
    // again, and userWasAdded() must still report him.
    m_userAdded = true;
    // The binding needs the uid given by the service, so the new user is looked up in its answer
    // by the mobile number that was sent.
    const auto added = std::find_if(answer.added.users.begin(), answer.added.users.end(),
                                    [&user](const UserInfo& listed) { return listed.mobile == user.mobile; });
    if (added == answer.added.users.end())
        return true;
    m_editedUser = *added;
    // What was sent is saved: a retry must not change it unnoticed.
    for (QWidget* field : std::initializer_list<QWidget*>{m_departmentEdit, m_nameEdit, m_mobileEdit, m_emailEdit})
        field->setEnabled(false);
    return ApplyCompanyRights();
}

void CDlgUserManageUserAdd::UpdateUser(const UserInfo& user)
{
    const SaveAnswer answer = CallService<SaveAnswer>(this, [user] {
        SaveAnswer result;
        result.code = theWebClient.UpdateUser(user, &result.saved, &result.message);
        return result;
    });
    if (answer.code != 0) {
        m_error->setText(answer.message);
        return;
    }
    m_savedUser = answer.saved;
    // Taken from what was sent, so savedUser() shows the typed department whatever the answer
    // holds.
    m_savedUser.department = user.department;
    // Departments are read again only when this one is not known yet, which spares a request in
    // the usual case.
    if (!ConfiguredCompanies::HasDepartmentNamed(user.department))
        ConfiguredCompanies::RefreshDepartmentsOf(this, user.orgId);
    ApplyCompanyRights();
    m_quota = user.quota;
    accept();
}
