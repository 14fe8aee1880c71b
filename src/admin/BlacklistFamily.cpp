/*
 * Supplies the texts, the held list and the request for each of two black lists, so the block and
 * the entry dialog need no case of their own. Both objects are function statics, built on first
 * use and kept until the program ends, which lets those classes hold plain references to them.
 */
#include "admin/BlacklistFamily.h"

#include "foundation/CCommonTool.h"
#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "shell/RunWithoutFreezing.h"
#include "webservice/CWebServiceClient.h"

const BlacklistFamily& BlacklistFamily::Enterprise()
{
    static const BlacklistFamily family(Kind::Enterprise);
    return family;
}

const BlacklistFamily& BlacklistFamily::Goods()
{
    static const BlacklistFamily family(Kind::Goods);
    return family;
}

BlacklistFamily::BlacklistFamily(Kind kind)
    : m_kind(kind)
{
    const bool enterprise = kind == Kind::Enterprise;
    switchCaption = enterprise ? QStringLiteral("企业黑名单检测") : QStringLiteral("货物黑名单检测");
    columnTitle = enterprise ? QStringLiteral("企业名称") : QStringLiteral("货物名称");
    dialogTitle = enterprise ? QStringLiteral("企业黑名单") : QStringLiteral("货物黑名单");
    nameLabel = enterprise ? QStringLiteral("企业名称:") : QStringLiteral("货物名称:");
    cueText = enterprise ? QStringLiteral("请输入企业名称...") : QStringLiteral("请输入货物名称...");
    emptyName = enterprise ? QStringLiteral("请输入企业名称!") : QStringLiteral("请输入货物名称!");
    alreadyListed = enterprise ? QStringLiteral("该企业已存在!") : QStringLiteral("该货物已添加!");
    noRowChosen = enterprise ? QStringLiteral("请选择一条企业信息!") : QStringLiteral("请选择一条货物信息!");
}

// The reference leads straight into theConfig, so a caller that changes the vector changes the
// settings in use, although this method is const.
std::vector<QString>& BlacklistFamily::held() const
{
    return m_kind == Kind::Enterprise ? theConfig.orgBlacklist : theConfig.goodsBlacklist;
}

int BlacklistFamily::send(const std::vector<QString>& list) const
{
    // The ids are read here, on the calling thread, and captured by value with the list, so the
    // request works on its own copies.
    const int setId = theConfig.m_InvoiceSetups.setId;
    const int uid = theCurrentUser.uid;
    const bool enterprise = m_kind == Kind::Enterprise;
    return RunWithoutFreezing<int>([setId, uid, list, enterprise] {
        return enterprise ? theWebClient.UpdOrgBlacklist(setId, uid, list) : theWebClient.UpdGoodsBlacklist(setId, uid, list);
    });
}

// The enterprise text is the same for every code; only the goods list looks the code up.
QString BlacklistFamily::deletionRefused(int code) const
{
    return m_kind == Kind::Enterprise ? QStringLiteral("删除操作失败，请重试！") : theCommonTool.GetErrorMessage(code);
}
