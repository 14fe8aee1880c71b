#include "admin/CViewUserManage.h"

#include "admin/CDlgCompanySetCompanyAdd.h"
#include "admin/CDlgUserManageUserAdd.h"
#include "admin/CompanyListRequest.h"
#include "admin/ConfiguredCompanies.h"
#include "admin/PageServiceRead.h"
#include "admin/UserManageRoles.h"
#include "foundation/AnswerFailureText.h"
#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/PageWalk.h"
#include "platform/MessageBox.h"
#include "shell/AccountDialogKit.h"
#include "shell/CMainFrame.h"
#include "shell/CParvaneSysAgentDoc.h"
#include "shell/CViewToolBar.h"
#include "uikit/CGdipButton.h"
#include "uikit/FontSetup.h"
#include "uikit/CListCtrlCl.h"
#include "uikit/CXPGroupBox.h"
#include "uikit/ReportListSizing.h"
#include "webservice/CWebServiceClient.h"

#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <utility>
#include <vector>

using AccountDialogKit::CallService;
using namespace UserManageRoles;

namespace {

constexpr int kUsersPerRequest = 500;
constexpr int kColumnWidth = 200;

const QStringList kUserTitles = {QStringLiteral("公司名称"), QStringLiteral("角色"),   QStringLiteral("部门"),
                                 QStringLiteral("姓名"),     QStringLiteral("手机号"), QStringLiteral("邮箱")};
const QStringList kCompanyTitles = {QString(), QStringLiteral("公司名称"), QStringLiteral("纳税人识别号"),
                                    QStringLiteral("审核人"), QStringLiteral("备注")};

// Above so many companies the user list is read behind a box with 取消.
constexpr int kCompaniesReadWithoutABox = 1000;

// A super administrator's list, every company of the agency, fits in far fewer pages.
constexpr int kMostUserPages = 200;

struct UsersAnswer
{
    int code = -1;
    std::vector<UserInfo> users;
    int refusedPageCount = 0;  // the absurd page count the service named; 0 when none
};

// Every page of the user list, as far as the first answer's page count goes. A count beyond
// the ceiling fails the list; a repeated page ends it.
UsersAnswer FetchAllUsers(const QString& orgIds, const QString& name)
{
    UsersAnswer answer;
    int pageCount = 0;
    answer.code = theWebClient.GetUsers(orgIds, 1, kUsersPerRequest, QString(), name, answer.users, &pageCount);
    if (answer.code != 0) {
        answer.users.clear();
        return answer;
    }
    PageWalk walk(pageCount, kMostUserPages);
    if (!walk.CountAccepted()) {
        answer.users.clear();
        answer.refusedPageCount = pageCount;
        return answer;
    }
    walk.TakePage(PageWalk::IdsOf(answer.users, &UserInfo::uid));
    for (int page = 2; page <= walk.LastPage(); ++page) {
        std::vector<UserInfo> users;
        int ignoredCount = 0;
        answer.code = theWebClient.GetUsers(orgIds, page, kUsersPerRequest, QString(), name, users, &ignoredCount);
        if (answer.code != 0) {
            answer.users.clear();
            return answer;
        }
        // The web object leaves employees and administrators out, so a page may come back empty
        // with more to follow; only a repeated page ends the walk early.
        if (!users.empty() && !walk.TakePage(PageWalk::IdsOf(users, &UserInfo::uid)))
            break;
        answer.users.insert(answer.users.end(), std::make_move_iterator(users.begin()),
                            std::make_move_iterator(users.end()));
    }
    return answer;
}

void SetUpList(CListCtrlCl& list, const QStringList& titles)
{
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.SetExtendedStyle(CListCtrlCl::kGridLines | CListCtrlCl::kFullRowSelect);
    uikit::ApplyScaledListSizes(list, theCommonTool.GetDpiScale());
    list.DeleteAllItems();
    while (list.GetColumnCount() > 0)
        list.DeleteColumn(0);
    for (int column = 0; column < titles.size(); ++column)
        list.InsertColumn(column, titles.at(column), CListCtrlCl::kFormatLeft, kColumnWidth);
}

void StyleGroupBox(CXPGroupBox& box)
{
    box.SetFrameWidth(1)
        .SetFrameColor(QColor(22, 155, 213))
        .SetBoxStyle(CXPGroupBox::kWindowStyle)
        .SetBackColors(QColor(155, 188, 213), QColor(252, 252, 252))
        .SetTitleBold(true);
}

bool ConfirmDeletion()
{
    return platform::ShowMessage(QStringLiteral("确认是否进行删除操作!"), platform::MsgOkCancel) == platform::AnswerOk;
}

}  // namespace

CViewUserManage::CViewUserManage(CParvaneSysAgentDoc* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("CViewUserManage"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    // The group boxes first, so the controls placed over them stay on top.
    m_userGroup = new CXPGroupBox(QStringLiteral("用户管理"), this);
    m_companyGroup = new CXPGroupBox(QStringLiteral("代账公司管理"), this);

    connect(addButton(ButtonUserTemplate, QStringLiteral("下载模板"), 488), &QAbstractButton::clicked, this,
            &CViewUserManage::OnDownloadUserTemplate);
    connect(addButton(ButtonImportUsers, QStringLiteral("导入数据"), 489), &QAbstractButton::clicked, this,
            &CViewUserManage::OnImportUsers);
    connect(addButton(ButtonAddUser, QStringLiteral("新增用户"), 502), &QAbstractButton::clicked, this,
            &CViewUserManage::OnAddUser);
    connect(addButton(ButtonModifyUser, QStringLiteral("修改"), 503), &QAbstractButton::clicked, this,
            &CViewUserManage::OnModifyUser);
    connect(addButton(ButtonDeleteUser, QStringLiteral("删除"), 501), &QAbstractButton::clicked, this,
            &CViewUserManage::OnDeleteUser);
    m_userFilterLabel = new QLabel(QStringLiteral("姓名:"), this);
    m_userFilter = new QLineEdit(this);
    m_userFilter->setObjectName(QStringLiteral("userFilter"));
    connect(addButton(ButtonSearchUsers, QStringLiteral("搜索"), 492), &QAbstractButton::clicked, this,
            &CViewUserManage::OnSearchUsers);
    m_userList = new CListCtrlCl(this);
    m_userList->setObjectName(QStringLiteral("users"));

    connect(addButton(ButtonCompanyTemplate, QStringLiteral("下载模板"), 488), &QAbstractButton::clicked, this,
            &CViewUserManage::OnDownloadCompanyTemplate);
    connect(addButton(ButtonImportCompanies, QStringLiteral("导入数据"), 489), &QAbstractButton::clicked, this,
            &CViewUserManage::OnImportCompanies);
    connect(addButton(ButtonAddCompany, QStringLiteral("新增企业"), 502), &QAbstractButton::clicked, this,
            &CViewUserManage::OnAddCompany);
    connect(addButton(ButtonModifyCompany, QStringLiteral("修改企业"), 503), &QAbstractButton::clicked, this,
            &CViewUserManage::OnModifyCompany);
    connect(addButton(ButtonDeleteCompany, QStringLiteral("删除企业"), 501), &QAbstractButton::clicked, this,
            &CViewUserManage::OnDeleteCompany);
    m_companyFilterLabel = new QLabel(QStringLiteral("公司名称:"), this);
    m_companyFilter = new QLineEdit(this);
    m_companyFilter->setObjectName(QStringLiteral("companyFilter"));
    connect(addButton(ButtonSearchCompanies, QStringLiteral("搜索"), 492), &QAbstractButton::clicked, this,
            &CViewUserManage::OnSearchCompanies);
    m_companyList = new CListCtrlCl(this);
    m_companyList->setObjectName(QStringLiteral("companies"));

    connect(m_userList, &CListCtrlCl::itemClicked, this, [this](int row, int) { OnUserClick(row); });
    connect(m_userList, &CListCtrlCl::itemDoubleClicked, this, [this](int row, int) { OnUserDblClk(row); });
    connect(m_companyList, &CListCtrlCl::itemDoubleClicked, this, [this](int row, int) { OnCompanyDblClk(row); });

    if (m_document)
        m_document->AddView(this);
}

CViewUserManage::~CViewUserManage() = default;

CGdipButton* CViewUserManage::addButton(Control id, const QString& caption, unsigned picture)
{
    CGdipButton* button = AccountDialogKit::MakePictureButton(this, caption, picture);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    m_buttons.emplace_back(id, button);
    return button;
}

CGdipButton* CViewUserManage::button(Control id) const
{
    for (const auto& [control, button] : m_buttons) {
        if (control == id)
            return button;
    }
    return nullptr;
}

void CViewUserManage::OnInitialUpdate()
{
    StyleGroupBox(*m_userGroup);
    StyleGroupBox(*m_companyGroup);
    const bool staffCommands = OffersStaffCommands(theCurrentUser.userRole);
    for (Control id : {ButtonUserTemplate, ButtonImportUsers, ButtonAddUser, ButtonModifyUser, ButtonDeleteUser})
        button(id)->setVisible(staffCommands);
    LayoutControls();
    SetupLists();
    RefreshLists();
}

void CViewUserManage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void CViewUserManage::LayoutControls()
{
    const double scale = theCommonTool.GetDpiScale();
    const QRect work = rect().adjusted(20, 20, -20, -20);
    if (work.width() <= 0 || work.height() <= 0)
        return;
    // A thirtieth of the page's height, and never smaller than the captions need: on a scaled
    // desktop the page is few of the program's pixels high.
    std::vector<CGdipButton*> pictureButtons;
    for (Control id : {ButtonUserTemplate, ButtonImportUsers, ButtonAddUser, ButtonModifyUser, ButtonDeleteUser,
                       ButtonSearchUsers, ButtonCompanyTemplate, ButtonImportCompanies, ButtonAddCompany,
                       ButtonModifyCompany, ButtonDeleteCompany, ButtonSearchCompanies})
        pictureButtons.push_back(button(id));
    // No taller than makes their captions (15/32 of the face) a fifth larger than the program's
    // text: on a large screen at a low scale a thirtieth of the page wrote them twice the size of
    // the labels beside them.
    const int tallest = uikit::ProgramTextPixelSize() * 32 * 6 / (15 * 5);
    const int planned = std::min(work.height() / 30, tallest);
    // Where the captions decide the size, they keep a character's room across and half a line's
    // up and down, as the other rows' buttons do: grown to the captions alone, 下载模板 and 导入数据
    // ran from edge to edge of their faces.
    const int character = uikit::ProgramTextPixelSize();
    const QSize buttonSize =
        CGdipButton::SizeForRow(pictureButtons, QSize(planned * 80 / 35, planned), QSize(character, character / 2));
    const int buttonHeight = buttonSize.height();
    const int buttonWidth = buttonSize.width();
    const int interval = static_cast<int>(10 * scale);
    const QFontMetrics metrics(font());
    const int labelHeight = static_cast<int>(metrics.height() * scale);
    const int userLabelWidth = static_cast<int>(metrics.horizontalAdvance(QStringLiteral("用户名:")) * scale);
    const int companyLabelWidth = static_cast<int>(metrics.horizontalAdvance(QStringLiteral("公司名称:")) * scale);
    QFont editFont(QStringLiteral("宋体"));
    editFont.setPixelSize(std::max(1, static_cast<int>(0.6 * buttonHeight)));
    m_userFilter->setFont(editFont);
    m_companyFilter->setFont(editFont);

    const QRect userBox(work.left(), work.top(), static_cast<int>(0.495 * work.width()), work.height());
    const int companyLeft = work.left() + static_cast<int>(0.505 * work.width());
    const QRect companyBox(companyLeft, work.top(), work.right() - companyLeft + 1, work.height());
    m_userGroup->setGeometry(userBox);
    m_companyGroup->setGeometry(companyBox);

    // Lays out one row of controls from the inner top left; the list fills the rest below.
    auto placeRow = [&](const QRect& box, const std::vector<Control>& commands, int gapAfterCommands, QLabel* label,
                        int labelWidth, QLineEdit* filter, Control search, CListCtrlCl* list) {
        const QRect inner = box.adjusted(20, interval + labelHeight, -20, -interval);
        int x = inner.left();
        const int y = inner.top();
        // A row wider than its box goes on below: a scaled desktop leaves the box few pixels.
        int lineY = y;
        auto room = [&](int width) {
            if (x > inner.left() && x + width > inner.right() + 1) {
                x = inner.left();
                lineY += buttonHeight + interval;
            }
        };
        bool anyCommand = false;
        for (Control id : commands) {
            CGdipButton* command = button(id);
            if (command->isHidden())
                continue;
            room(buttonWidth);
            command->setGeometry(x, lineY, buttonWidth, buttonHeight);
            x += buttonWidth + interval;
            anyCommand = true;
        }
        if (anyCommand)
            x += gapAfterCommands - interval;
        // The caption keeps half a character's air before its box: as wide as its words, it
        // touched the box's frame.
        const int labelGap = metrics.averageCharWidth() / 2;
        room(labelWidth + labelGap + buttonWidth + interval + buttonWidth);
        label->setGeometry(x, lineY, labelWidth, buttonHeight);
        x += labelWidth + labelGap;
        const int filterWidth = std::max(buttonWidth, std::min(2 * buttonWidth, inner.right() + 1 - x - interval - buttonWidth));
        filter->setGeometry(x, lineY, filterWidth, buttonHeight);
        x += filterWidth + interval;
        button(search)->setGeometry(x, lineY, buttonWidth, buttonHeight);
        list->setGeometry(inner.adjusted(0, lineY - y + interval + buttonHeight, 0, -interval));
    };
    placeRow(userBox, {ButtonUserTemplate, ButtonImportUsers, ButtonAddUser, ButtonModifyUser, ButtonDeleteUser},
             3 * interval, m_userFilterLabel, userLabelWidth, m_userFilter, ButtonSearchUsers, m_userList);
    placeRow(companyBox,
             {ButtonCompanyTemplate, ButtonImportCompanies, ButtonAddCompany, ButtonModifyCompany, ButtonDeleteCompany},
             interval, m_companyFilterLabel, companyLabelWidth, m_companyFilter, ButtonSearchCompanies, m_companyList);
}

void CViewUserManage::SetupLists()
{
    SetUpList(*m_companyList, kCompanyTitles);
    // The company's id travels in a column nobody sees.
    m_companyList->SetColumnWidth(0, 0);
    m_companyList->setColumnHidden(0, true);
    SetUpList(*m_userList, kUserTitles);
}

void CViewUserManage::FitColumns()
{
    FitListColumns(*m_companyList, 1);
    FitListColumns(*m_userList, 0);
}

void CViewUserManage::FitListColumns(CListCtrlCl& list, int firstColumn)
{
    uikit::FitColumnsToTextAndTitle(list, firstColumn);
}

void CViewUserManage::RefreshLists()
{
    // The lists are set up once; afterwards only their sizes follow the display's scale, so that a
    // read that fails keeps the rows they show.
    if (m_userList->GetColumnCount() == 0 || m_companyList->GetColumnCount() == 0) {
        SetupLists();
    } else {
        uikit::ApplyScaledListSizes(*m_userList, theCommonTool.GetDpiScale());
        uikit::ApplyScaledListSizes(*m_companyList, theCommonTool.GetDpiScale());
    }
    LoadCompanies();
    LoadUsers();
    FitColumns();
}

void CViewUserManage::pageShownAgain()
{
    RefreshLists();
}

void CViewUserManage::userDataChanged()
{
    RefreshLists();
}

// ---- companies ----

void CViewUserManage::LoadCompanies()
{
    LoadCompanyList(QString());
}

void CViewUserManage::OnSearchCompanies()
{
    LoadCompanyList(m_companyFilter->text());
}

void CViewUserManage::LoadCompanyList(const QString& nameFilter)
{
    CompanyListAnswer answer = FetchCompanyList(this, nameFilter);
    // A failed read says nothing of the companies: the list keeps what it shows, and says why.
    if (answer.code != 0) {
        TellReadFailure(QStringLiteral("公司列表"), AnswerFailureText(answer.code, answer.message),
                        m_companyList->GetItemCount() > 0);
        return;
    }
    ForgetReadFailure(QStringLiteral("公司列表"));
    m_companyList->DeleteAllItems();
    m_companies = std::move(answer.companies);
    for (const CompanyInfo& company : m_companies)
        FillCompanyRow(company);
    // New names must not be cut off; the hidden id column stays out of it.
    FitListColumns(*m_companyList, 1);
}

void CViewUserManage::FillCompanyRow(const CompanyInfo& company)
{
    const int row = m_companyList->InsertItem(m_companyList->GetItemCount(), QString::number(company.orgId));
    m_companyList->SetItemText(row, 1, company.orgName);
    m_companyList->SetItemText(row, 2, company.dutyNo);
    m_companyList->SetItemText(row, 3, OperatorNames(company, QStringLiteral(",")));
    m_companyList->SetItemText(row, 4, company.mome);
    m_setId = company.setId;
}

void CViewUserManage::OnAddCompany()
{
    CDlgCompanySetCompanyAdd dialog(this);
    CompanyInfo blank;
    blank.orgId = -1;
    blank.setId = m_setId;
    dialog.SetCompany(blank);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The service names the new company's id only in its lists.
    ConfiguredCompanies::ReloadCompanyList(this);
    LoadCompanies();
}

void CViewUserManage::OnModifyCompany()
{
    const int row = m_companyList->GetSelectedItem();
    if (row < 0) {
        platform::ShowMessage(QStringLiteral("请选择一条公司数据!"));
        return;
    }
    const int orgId = m_companyList->GetItemText(row, 0).toInt();
    const auto company = std::find_if(m_companies.begin(), m_companies.end(),
                                      [orgId](const CompanyInfo& listed) { return listed.orgId == orgId; });
    if (company == m_companies.end())
        return;
    CDlgCompanySetCompanyAdd dialog(this);
    dialog.SetCompany(*company);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The user list names companies from the configuration's list: it learns the new name too.
    ConfiguredCompanies::ReloadCompanyList(this);
    RefreshLists();
}

void CViewUserManage::OnCompanyDblClk(int row)
{
    if (row < 0 || !OpensCompanyOnDoubleClick(theCurrentUser.userRole))
        return;
    OnModifyCompany();
}

void CViewUserManage::OnDeleteCompany()
{
    if (!MayDeleteCompanies(theCurrentUser.userRole)) {
        platform::ShowMessage(QStringLiteral("当前[登录用户]不能删除[代账公司]！"));
        return;
    }
    const int row = m_companyList->GetSelectedItem();
    if (row < 0) {
        platform::ShowMessage(QStringLiteral("请选择一条公司数据!"));
        return;
    }
    if (!ConfirmDeletion())
        return;
    const int uid = theCurrentUser.uid;
    const int orgId = m_companyList->GetItemText(row, 0).toInt();
    using CodeAndMessage = std::pair<int, QString>;
    const CodeAndMessage answer = CallService<CodeAndMessage>(this, [uid, orgId] {
        QString message;
        const int code = theWebClient.DeleteOrg(uid, orgId, &message);
        return CodeAndMessage(code, message);
    });
    if (answer.first != 0) {
        platform::ShowMessage(answer.second, platform::MsgIconError);
        return;
    }
    m_companyList->DeleteItem(row);
    // Lookups must not find the deleted company any more.
    ConfiguredCompanies::ReloadCompanyList(this);
    LoadCompanies();
}

// ---- users ----

void CViewUserManage::LoadUsers()
{
    LoadUserList(QString());
}

void CViewUserManage::OnSearchUsers()
{
    LoadUserList(m_userFilter->text());
}

void CViewUserManage::LoadUserList(const QString& nameFilter)
{
    // The service refuses a user query without companies: there is nobody to list.
    const QString orgIds = ConfiguredCompanies::IdList();
    if (orgIds.isEmpty()) {
        m_userList->DeleteAllItems();
        m_users.clear();
        return;
    }
    // The users of many companies come in many pages: that read can be stopped.
    const int companyCount = int(theConfig.m_vecCompany.size());
    QString why;
    std::optional<UsersAnswer> read = ReadForPage<UsersAnswer>(
        this, companyCount > kCompaniesReadWithoutABox, QStringLiteral("正在读取员工列表:"),
        QStringLiteral("%1家公司").arg(companyCount), [orgIds, nameFilter] { return FetchAllUsers(orgIds, nameFilter); },
        &why);
    if (!read) {
        TellReadFailure(QStringLiteral("员工列表"), why, m_userList->GetItemCount() > 0);
        return;
    }
    UsersAnswer answer = std::move(*read);
    // A list that could not be read whole leaves the rows shown as they are.
    if (answer.refusedPageCount != 0) {
        platform::ShowMessage(PageWalk::RefusedCountText(answer.refusedPageCount), platform::MsgOk | platform::MsgIconError);
        return;
    }
    if (answer.code != 0) {
        TellReadFailure(QStringLiteral("员工列表"), AnswerFailureText(answer.code, QString()), m_userList->GetItemCount() > 0);
        return;
    }
    ForgetReadFailure(QStringLiteral("员工列表"));
    // The departments of the companies whose users are shown are read now, not at sign-in.
    ConfiguredCompanies::ReadDepartmentsNamedBy(this, answer.users);
    m_userList->DeleteAllItems();
    m_users = std::move(answer.users);
    for (UserInfo& user : m_users) {
        user.department = ConfiguredCompanies::DepartmentNameOf(user.depId).value_or(QString());
        FillUserRow(-1, user, ConfiguredCompanies::NameOf(user.orgId));
    }
    FitListColumns(*m_userList, 0);
}

void CViewUserManage::FillUserRow(int row, const UserInfo& user, const QString& companyName)
{
    if (row < 0)
        row = m_userList->InsertItem(m_userList->GetItemCount(), companyName);
    else
        m_userList->SetItemText(row, 0, companyName);
    m_userList->SetItemText(row, 1, user.userRole);
    m_userList->SetItemText(row, 2, user.department);
    m_userList->SetItemText(row, 3, user.name);
    m_userList->SetItemText(row, 4, user.mobile);
    m_userList->SetItemText(row, 5, user.email);
}

void CViewUserManage::OnUserClick(int row)
{
    m_rememberedUserRow = row;
}

void CViewUserManage::OnAddUser()
{
    CDlgUserManageUserAdd dialog(this);
    // A new user starts from the quota of the (last listed) super administrator.
    for (const UserInfo& user : m_users) {
        if (user.userRole == kSuperAdmin)
            dialog.SetQuota(user.quota);
    }
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (!accepted && !dialog.userWasAdded())
        return;
    // The list read names the new user's department: its company's departments are read then.
    LoadUsers();
    LoadCompanies();
}

void CViewUserManage::OnModifyUser()
{
    const int row = m_userList->GetSelectedItem();
    if (row < 0) {
        platform::ShowMessage(QStringLiteral("请选择修改数据!"), platform::MsgIconWarning);
        return;
    }
    m_rememberedUserRow = row;
    EditSelectedUser();
}

void CViewUserManage::OnUserDblClk(int row)
{
    if (row < 0)
        return;
    m_rememberedUserRow = row;
    EditSelectedUser();
}

void CViewUserManage::EditSelectedUser()
{
    const int row = m_rememberedUserRow;
    if (row < 0 || row >= static_cast<int>(m_users.size()))
        return;
    CDlgUserManageUserAdd dialog(this);
    dialog.SetUser(m_users[static_cast<size_t>(row)]);
    if (dialog.exec() != QDialog::Accepted)
        return;

    const UserInfo& saved = dialog.savedUser();
    UserInfo& record = m_users[static_cast<size_t>(row)];
    record.userRole = saved.userRole;
    record.department = saved.department;
    record.name = saved.name;
    record.mobile = saved.mobile;
    record.email = saved.email;
    record.depId = saved.depId;
    record.quota = dialog.quota();
    if (!ConfiguredCompanies::DepartmentNameOf(saved.depId))
        ConfiguredCompanies::RefreshDepartmentsOf(this, record.orgId);
    if (const std::optional<QString> department = ConfiguredCompanies::DepartmentNameOf(saved.depId))
        record.department = *department;
    FillUserRow(row, record, ConfiguredCompanies::NameOf(record.orgId));
    FitListColumns(*m_userList, 0);

    if (saved.uid == theCurrentUser.uid) {
        theCurrentUser.userRole = record.userRole;
        theCurrentUser.name = record.name;
        theCurrentUser.mobile = record.mobile;
        theCurrentUser.department = record.department;
        theCurrentUser.email = record.email;
        theCurrentUser.quota = record.quota;
        if (CViewToolBar* toolbar = m_document ? m_document->toolbar() : nullptr)
            toolbar->RefreshUserName();
    }
    LoadCompanies();
}

void CViewUserManage::OnDeleteUser()
{
    const int row = m_userList->GetSelectedItem();
    if (row < 0 || row >= static_cast<int>(m_users.size())) {
        platform::ShowMessage(QStringLiteral("请选择删除数据!"), platform::MsgIconWarning);
        return;
    }
    const UserInfo user = m_users[static_cast<size_t>(row)];
    const QString refusal = UserDeletionRefusal(theCurrentUser.userRole, user.userRole);
    if (!refusal.isEmpty()) {
        platform::ShowMessage(refusal, platform::MsgIconError);
        return;
    }
    if (!ConfirmDeletion())
        return;
    const int code = CallService<int>(this, [uid = user.uid] { return theWebClient.DeleteUser(uid); });
    if (code != 0) {
        platform::ShowMessage(QStringLiteral("删除失败!"), platform::MsgIconError);
        return;
    }
    m_users.erase(m_users.begin() + row);
    m_userList->DeleteItem(row);
    LoadUsers();
    LoadCompanies();
    m_rememberedUserRow = -1;
}

// ---- failed list reads ----

void CViewUserManage::TellReadFailure(const QString& what, const QString& why, bool somethingShown)
{
    m_readFailureNote.Tell(*this, what, why, somethingShown);
}

void CViewUserManage::ForgetReadFailure(const QString& what)
{
    m_readFailureNote.Forget(*this, what);
}
