#pragma once
// What a table's rows were before a change touched them, so the change can be undone at the cost
// of the rows it touched rather than of the whole table. The table notes each row before it
// changes, adds or removes it; the first note of a row wins.

#include <map>
#include <optional>
#include <utility>

namespace standin::model {

template <class Row>
class RowJournal {
public:
    struct Before {
        std::map<int, std::optional<Row>> rows;  // id -> the row then; none: it did not exist
        int nextId = 0;                          // the table's next new id then
    };

    void start(int nextId) { m_before.emplace(Before{{}, nextId}); }
    void stop() { m_before.reset(); }
    // Notes the row of that id as it is now (none when there is none), unless already noted.
    void remember(int id, const Row* now)
    {
        if (!m_before || m_before->rows.contains(id)) return;
        m_before->rows.emplace(id, now ? std::optional<Row>(*now) : std::nullopt);
    }
    // What was noted since start(); recording ends. Empty when nothing was recording.
    std::optional<Before> take() { return std::exchange(m_before, std::nullopt); }

private:
    std::optional<Before> m_before;
};

}  // namespace standin::model
