/*
 * Limits a walk to the accepted first count, or to page 1 for a refused or zero count, and spots
 * repeats by comparing whole id lists in order.
 */
#include "foundation/PageWalk.h"

#include <algorithm>

PageWalk::PageWalk(int firstPageCount, int mostPages)
    : m_namedCount(firstPageCount)
    , m_accepted(firstPageCount >= 0 && firstPageCount <= mostPages)
    , m_lastPage(m_accepted ? std::max(firstPageCount, 1) : 1)
{
}

bool PageWalk::TakePage(const std::vector<int>& ids)
{
    if (ids.empty())
        return false;
    return m_pagesRead.insert(ids).second;
}

QString PageWalk::RefusedCountText(int count)
{
    return QStringLiteral("服务器返回的页数异常(%1页),未能读取全部数据,请稍后重试！").arg(count);
}
