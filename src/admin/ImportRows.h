#pragma once
// What an import makes of a workbook: the rows to send, and the rows that failed with one
// reason each and the cells of theirs that held a number too long to read exactly (same order).

#include <QString>
#include <map>
#include <vector>

template <class Record>
struct ImportRows
{
    std::vector<Record> toSend;
    std::vector<Record> failed;
    std::vector<QString> reasons;
    // By workbook column, the number such a cell held: the failed-rows workbook writes it back
    // as that number, as the user's workbook showed it.
    std::vector<std::map<int, double>> pastExactNumbers;

    void fail(Record record, QString reason, std::map<int, double> numbers = {})
    {
        failed.push_back(std::move(record));
        reasons.push_back(std::move(reason));
        pastExactNumbers.push_back(std::move(numbers));
    }
    // Sends the record when the reason is empty, else fails it.
    void add(Record record, QString reason, std::map<int, double> numbers = {})
    {
        if (reason.isEmpty())
            toSend.push_back(std::move(record));
        else
            fail(std::move(record), std::move(reason), std::move(numbers));
    }
};
