#pragma once
// The layout of the company and staff import workbooks, shared by the service's templates and
// the failed-rows workbook: a description row, a title row, then one company or user per row.

#include <QString>
#include <QStringList>

namespace ImportWorkbookLayout {

// Rows 0 and 1 hold the description and the titles; they are never read.
inline constexpr int kFirstDataRow = 2;

// Company columns.
enum CompanyColumn : int { kOrgName, kDutyNo, kAddress, kTelephone, kOpeningBank, kAccountNo, kRemarks, kCompanyColumns };
// Staff columns.
enum StaffColumn : int { kStaffOrgName, kDepartment, kUserName, kMobile, kEmail, kStaffColumns };

namespace detail {
inline QString JoinIndented(const QString& first, const QStringList& lines, int indent)
{
    QString text = first;
    for (const QString& line : lines)
        text += QLatin1Char('\n') + QString(indent, QLatin1Char(' ')) + line;
    return text;
}
}  // namespace detail

inline QString CompanyDescription()
{
    return detail::JoinIndented(QStringLiteral("说明："),
                                {QStringLiteral("1.不能对本Excel工作表标题项进行增加、删除、修改，否则影响数据录入；"),
                                 QStringLiteral("2.带“*”号的为必填项，缺失一项则影响数据录入；")},
                                8);
}

inline QString StaffDescription()
{
    return detail::JoinIndented(QStringLiteral("说明:"),
                                {QStringLiteral("1.不能对本Excel工作表标题项进行增加、删除、修改，否则影响数据录入；"),
                                 QStringLiteral("2.导入列表默认员工权限，添加财务权限请在系统中手动添加；"),
                                 QStringLiteral("3.此Excel表格公司名称只能为一个，多公司请重新生成Excel表格并再次录入；"),
                                 QStringLiteral("4.该表中的公司名称要与系统设置模块中的公司信息相匹配，否则影响数据录入；"),
                                 QStringLiteral("5.带“*”号的为必填项，缺失一项则影响数据录入；"),
                                 QStringLiteral("6.手机号必须保证唯一性，否则影响数据录入")},
                                34);
}

// The titles of the columns both the template and the failed-rows workbook share: a failed row
// keeps every column its company was read from, so it can be mended and imported again.
inline QStringList CompanyTitles()
{
    return {QStringLiteral("公司名称*"), QStringLiteral("纳税人识别号*"), QStringLiteral("公司地址"),
            QStringLiteral("电话"),      QStringLiteral("开户行"),        QStringLiteral("开户行账号"),
            QStringLiteral("备注")};
}

inline QStringList StaffTitles()
{
    return {QStringLiteral("公司名称"), QStringLiteral("部门名称"), QStringLiteral("用户名"), QStringLiteral("手机号"),
            QStringLiteral("email")};
}

// The failed-rows workbook ends each row with its reason.
inline QString ReasonTitle()
{
    return QStringLiteral("错误原因");
}

}  // namespace ImportWorkbookLayout
