#pragma once
// How far a walk through every page of a paged list may go. The first answer's page count
// bounds the walk (later answers cannot stretch it) and a count beyond the ceiling is refused;
// a page that comes back empty, or repeats a page already read, ends the walk.

#include <QString>

#include <set>
#include <vector>

class PageWalk {
public:
    // More pages than any real list of this program fills; a count beyond it comes from a
    // broken or hostile answer.
    static constexpr int kMostPages = 1000;

    // firstPageCount: the page count named by the answer to page 1.
    explicit PageWalk(int firstPageCount, int mostPages = kMostPages);

    // False when the first answer named a negative count or one beyond the ceiling: then no page
    // after the first is asked for.
    bool CountAccepted() const { return m_accepted; }
    // The last page the walk asks for: at least 1.
    int LastPage() const { return m_lastPage; }
    // The count the first answer named.
    int NamedCount() const { return m_namedCount; }

    // Takes the record ids of the page just read (page 1 included); false when the walk ends
    // there: the page is empty or repeats one already read, and its records are not kept.
    bool TakePage(const std::vector<int>& ids);

    // What a page says, once, about a refused count.
    static QString RefusedCountText(int count);

    // The ids of a page's records, for TakePage: PageWalk::IdsOf(users, &UserInfo::uid).
    template <class Record>
    static std::vector<int> IdsOf(const std::vector<Record>& records, int Record::*id)
    {
        std::vector<int> ids;
        ids.reserve(records.size());
        for (const Record& record : records)
            ids.push_back(record.*id);
        return ids;
    }

private:
    int m_namedCount;
    bool m_accepted;
    int m_lastPage;
    std::set<std::vector<int>> m_pagesRead;
};
