/*
 * Maps page numbers to factories in one process-wide table and to captions in a fixed switch. A
 * lookup returns a copy of the stored function, so a caller can keep using it after the entry is
 * replaced or removed.
 */
#include "shell/PageRegistry.h"

PageRegistry& PageRegistry::Instance()
{
    static PageRegistry registry;
    return registry;
}

void PageRegistry::add(int page, PageFactory factory)
{
    m_factories[page] = std::move(factory);
}

void PageRegistry::remove(int page)
{
    m_factories.erase(page);
}

PageFactory PageRegistry::factory(int page) const
{
    const auto it = m_factories.find(page);
    // The find leaves the map untouched; operator[] would insert an empty entry and does not
    // compile in a const method.
    return it == m_factories.end() ? PageFactory{} : it->second;
}

QString PageRegistry::Caption(int page)
{
    switch (page) {
    case PagePurchaseInput:
        return QStringLiteral("采购发票录入");
    case PageInvoiceManage:
        return QStringLiteral("发票管理");
    case PageMyReimburse:
        return QStringLiteral("我的报销单");
    case PageReimburseReview:
        return QStringLiteral("报销单审核");
    case PageUserManage:
        return QStringLiteral("用户管理");
    case PageSystemSetting:
        return QStringLiteral("系统设置");
    default:
        return {};
    }
}
