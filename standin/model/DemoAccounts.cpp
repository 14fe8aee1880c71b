#include "standin/model/DemoAccounts.h"

#include "standin/model/Roles.h"

namespace standin::model {

namespace {

constexpr int kAgency = 100;
const char* const kDemoTime = "2026-01-05 09:00:00";

// mobile: the company's telephone; the agency's is the mobile number the deletion SMS goes to.
Company MakeCompany(int orgId, int parentId, int setId, const char* name, const char* dutyNo, const char* address,
                    const char* mobile)
{
    Company company;
    company.orgId = orgId;
    company.parentId = parentId;
    company.setId = setId;
    company.orgName = name;
    company.dutyNo = dutyNo;
    company.address = address;
    company.mobile = mobile;  // an agency's is where the SMS for deleting invoices goes
    company.openingBank = "中国工商银行演示支行";
    company.accountNo = "6222" + std::to_string(orgId) + "000000001";
    company.createTime = kDemoTime;
    return company;
}

// Every company's settings set, with the fee types the reimbursement pages sort invoices into (the
// company's own, then the two built-in ones of travel bills) and
// two export templates per company (invoice rows and goods rows), and one template that every
// company is offered.
void SeedSettingsSets(ModelData& data)
{
    const std::string feeTypes =
        R"([{"key":"交通费","value":[{"name":"发票类型","fieldKey":"invoiceType","fieldValue":"92"}]},)"
        R"({"key":"住宿费","value":[{"name":"销售方名称","fieldKey":"salesName","fieldValue":"酒店#宾馆"}]},)"
        R"({"key":"办公费","value":[{"name":"发票类型","fieldKey":"invoiceType","fieldValue":"1#4#10"}]},)"
        R"({"key":"异地交通费","value":[]},{"key":"差旅补贴","value":[]}])";
    for (const Company* company : data.companies.all()) {
        SettingsSet set;
        set.setId = company->setId;
        set.orgId = company->orgId;
        set.switches = {{"disHead", 1}, {"repeatEntry", 1}, {"openOrgBlacklist", 1}, {"openVersuccessClear", 1},
                        {"payeeSwitch", 1}, {"returnVoucher", 1}};
        set.checkCrossYear = "01-31";
        set.orgBlacklist = "示例失信企业有限公司";
        set.goodsBlacklist = "烟草,酒类";
        set.feeTypelist = feeTypes;
        data.settingsSets.add(set);

        ExportTemplate exportTemplate;
        exportTemplate.orgId = company->orgId;
        exportTemplate.name = "标准导出模板";
        exportTemplate.invTypeList = "1,4,10";
        exportTemplate.templateText =
            "invoiceCode#发票代码,invoiceNumber#发票号码,billingDate#开票日期,salesName#销方名称,"
            "amountTax#价税合计,invoiceLists#货物明细";
        exportTemplate.exportRules = "办公用品#耗材";
        data.settingsSets.saveTemplate(exportTemplate);

        // One sheet row per goods line, for every VAT invoice whatever its goods.
        ExportTemplate goodsTemplate;
        goodsTemplate.orgId = company->orgId;
        goodsTemplate.name = "货物明细导出模板";
        goodsTemplate.invTypeList = "1,4,10";
        goodsTemplate.templateText =
            "invoiceCode#发票代码,invoiceNumber#发票号码,billingDate#开票日期,salesName#销方名称,"
            "commodityName#货物或应税劳务、服务名称,specificationModel#规格型号,unit#单位,quantity#数量,"
            "unitPrice#单价,amount#金额,taxRate#税率,tax#税额";
        goodsTemplate.isByGoodsExport = 1;
        data.settingsSets.saveTemplate(goodsTemplate);
    }

    ExportTemplate shared;
    shared.orgId = 0;
    shared.name = "通用发票导出模板";
    shared.invTypeList = "1,4";
    shared.templateText = "invoiceCode#发票代码,invoiceNumber#发票号码,billingDate#开票日期,amountTax#价税合计";
    data.settingsSets.saveTemplate(shared);
}

}  // namespace

const std::vector<DemoAccount>& DemoAccounts()
{
    static const std::vector<DemoAccount> accounts = {
        {"13900000001", "demo-admin", kRoleSuperAdmin, "周敏"},
        {"13900000002", "demo-finance", kRoleFinance, "李娜"},
        {"13900000003", "demo-staff", kRoleEmployee, "王强"},
        {"13900000004", "demo-manager", kRoleAdministrator, "陈刚"},
        {"13900000005", "demo-cashier", "出纳权限", "赵磊"},
    };
    return accounts;
}

const DemoAccount& InactiveDemoAccount()
{
    static const DemoAccount account{"13900000006", "", kRoleEmployee, "孙晓梅"};
    return account;
}

void SeedClientStaff(ModelData& data)
{
    // The restaurant group and the building-materials trader pay their travellers 80 a day, the
    // others the program's default: the rates their demo travel bills were drawn with, so the
    // bills keep their figures with these people as their reimbursers.
    const char* const kStandardQuota = R"({"交通费":"500","住宿费":"1200"})";
    const char* const kEightyADay = R"({"交通费":"500","住宿费":"1200","差旅补贴/天":"80"})";
    struct Person {
        int orgId;
        const char* name;
        std::string role;
        const char* department;
        const char* quota;
    };
    const Person staff[] = {
        {101, "刘洋", kRoleEmployee, "销售部", kStandardQuota},
        {101, "黄丽", kRoleEmployee, "财务部", kStandardQuota},
        {102, "吴昊", kRoleEmployee, "研发部", kStandardQuota},
        {102, "郑婷", kRoleEmployee, "行政部", kStandardQuota},
        {103, "马俊", kRoleAdministrator, "门店运营部", kEightyADay},
        {103, "林静", kRoleEmployee, "门店运营部", kEightyADay},
        {104, "何志强", kRoleAdministrator, "业务部", kStandardQuota},
        {104, "罗娟", kRoleEmployee, "综合部", kStandardQuota},
        {105, "高鹏", kRoleAdministrator, "业务部", kEightyADay},
        {105, "谢芳", kRoleEmployee, "综合部", kEightyADay},
    };
    int place = 0;
    for (const Person& person : staff) {
        ++place;
        // 139010, the person's place in the list and 000: numbers no demo account uses.
        const std::string mobile = "139010" + std::string(place < 10 ? "0" : "") + std::to_string(place) + "000";
        if (!data.companies.find(person.orgId) || data.users.findByMobile(mobile)) continue;
        User user;
        user.name = person.name;
        user.mobile = mobile;
        user.userRole = person.role;
        user.orgId = person.orgId;
        user.depId = data.companies.departmentNamed(person.orgId, person.department, kDemoTime);
        user.createTime = kDemoTime;
        user.quota = person.quota;
        user.payee = person.name;
        user.openingBank = "中国工商银行演示支行";
        User* stored = data.users.find(data.users.add(user));
        stored->email = "user" + std::to_string(stored->uid) + "@demo.example";
        stored->accountNo = "6222020000" + std::to_string(stored->uid);
    }
}

void SeedInactiveDemoUser(ModelData& data)
{
    constexpr int kCompany = 102;
    const DemoAccount& account = InactiveDemoAccount();
    if (data.users.findByMobile(account.mobile) || !data.companies.find(kCompany)) return;
    User user;
    user.name = account.name;
    user.mobile = account.mobile;
    user.userRole = account.role;
    user.orgId = kCompany;
    user.depId = data.companies.departmentNamed(kCompany, "研发部", kDemoTime);
    user.email = "sun.xiaomei@mingyuantech.com.cn";
    user.createTime = kDemoTime;
    data.users.add(user);
}

void SeedDemoAccounts(ModelData& data)
{
    data.companies.add(MakeCompany(kAgency, 0, 300, "演示代理记账有限公司", "91330100MA2DEMO001", "杭州市西湖区文三路100号",
                                   "13900000100"));
    data.companies.add(MakeCompany(101, kAgency, 301, "杭州青禾贸易有限公司", "91330100MA2DEMO101",
                                   "杭州市上城区解放路21号", "0571-88000101"));
    data.companies.add(MakeCompany(102, kAgency, 302, "苏州明远科技有限公司", "91320500MA1DEMO102",
                                   "苏州市工业园区星湖街8号", "0512-66000102"));
    data.companies.add(MakeCompany(103, kAgency, 303, "南京嘉木餐饮管理有限公司", "91320100MA1DEMO103",
                                   "南京市鼓楼区中山路66号", "025-83000103"));

    const int finance101 = data.companies.departmentNamed(101, "财务部", kDemoTime);
    data.companies.departmentNamed(101, "销售部", kDemoTime);
    data.companies.departmentNamed(102, "研发部", kDemoTime);
    const int office102 = data.companies.departmentNamed(102, "行政部", kDemoTime);
    data.companies.departmentNamed(103, "门店运营部", kDemoTime);
    const int agencyAccounts = data.companies.departmentNamed(kAgency, "记账一部", kDemoTime);

    // Where each demo user works: (company, department).
    const std::vector<std::pair<int, int>> places = {
        {kAgency, agencyAccounts}, {kAgency, agencyAccounts}, {101, finance101}, {102, office102}, {kAgency, 0}};
    int uid = 1001;
    for (size_t i = 0; i < DemoAccounts().size(); ++i) {
        const DemoAccount& account = DemoAccounts()[i];
        User user;
        user.uid = uid++;
        user.name = account.name;
        user.mobile = account.mobile;
        user.password = account.password;
        user.userRole = account.role;
        user.orgId = places[i].first;
        user.depId = places[i].second;
        user.email = "user" + std::to_string(user.uid) + "@demo.example";
        user.createTime = kDemoTime;
        user.quota = R"({"交通费":"500","住宿费":"1200"})";
        // Everyone may be paid a reimbursement: a bank account of the user's own.
        user.payee = account.name;
        user.openingBank = "中国工商银行演示支行";
        user.accountNo = "6222020000" + std::to_string(user.uid);
        // The cashier travels at a per-day subsidy of its own; the others get the program's default.
        if (account.mobile == std::string("13900000005"))
            user.quota = R"({"交通费":"500","住宿费":"1200","差旅补贴/天":"80"})";
        data.users.add(user);
    }
    // The finance user works on two client companies, the cashier on the third.
    data.companies.find(101)->operators.insert(1002);
    data.companies.find(102)->operators.insert(1002);
    data.companies.find(103)->operators.insert(1005);
    SeedSettingsSets(data);
}

}  // namespace standin::model
