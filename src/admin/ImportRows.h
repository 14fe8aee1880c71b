#pragma once
// What an import makes of a workbook: the rows to send, and the rows that failed with one
// reason each (same order).

#include <QString>
#include <vector>

template <class Record>
struct ImportRows
{
    std::vector<Record> toSend;
    std::vector<Record> failed;
    std::vector<QString> reasons;

    void fail(Record record, QString reason)
    {
        failed.push_back(std::move(record));
        reasons.push_back(std::move(reason));
    }
    // Sends the record when the reason is empty, else fails it.
    void add(Record record, QString reason)
    {
        if (reason.isEmpty())
            toSend.push_back(std::move(record));
        else
            fail(std::move(record), std::move(reason));
    }
};
