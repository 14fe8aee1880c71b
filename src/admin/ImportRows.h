#pragma once
// What an import makes of a workbook: the rows to send, and the rows that failed with one
// reason each (same order).

#include "platform/CellAsWritten.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <numeric>
#include <vector>

template <class Record>
struct ImportRows
{
    std::vector<Record> toSend;
    // The sheet row (from 0) each row to send was read from (same order).
    std::vector<int> toSendSheetRows;
    // The cells of each row to send that go back as other than their text (same order), should
    // the row come back to the failed-rows workbook unsent or with its outcome unknown.
    std::vector<platform::CellsAsWritten> toSendCells;
    std::vector<Record> failed;
    std::vector<QString> reasons;
    // The cells of each failed row that go back to the failed-rows workbook as other than their
    // text (same order; none for a row the service refused).
    std::vector<platform::CellsAsWritten> failedCells;
    // The sheet row (from 0) each failed row was read from, whose cells its reason names; -1 for
    // a row the service refused, whose place in the sheet its answer does not tell.
    std::vector<int> failedSheetRows;

    // Room for this many rows to send at once, as a sheet's rows mostly are: lists grown row by
    // row hold their old and new room together as the last rows arrive.
    void reserve(std::size_t rows)
    {
        toSend.reserve(rows);
        toSendSheetRows.reserve(rows);
        toSendCells.reserve(rows);
    }

    void fail(Record record, QString reason, platform::CellsAsWritten cells = {}, int sheetRow = -1)
    {
        failed.push_back(std::move(record));
        reasons.push_back(std::move(reason));
        failedCells.push_back(std::move(cells));
        failedSheetRows.push_back(sheetRow);
    }
    // Sends the record when the reason is empty, else fails it.
    void add(Record record, QString reason, platform::CellsAsWritten cells = {}, int sheetRow = -1)
    {
        if (reason.isEmpty()) {
            toSend.push_back(std::move(record));
            toSendSheetRows.push_back(sheetRow);
            toSendCells.push_back(std::move(cells));
        } else
            fail(std::move(record), std::move(reason), std::move(cells), sheetRow);
    }
    // Puts the failed rows in the order they stand in the sheet, as the user finds them there;
    // the rows whose place is not known after them, in their order.
    void sortFailedBySheetRow()
    {
        std::vector<std::size_t> order(failed.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        const auto place = [this](std::size_t i) { return failedSheetRows[i] < 0 ? INT_MAX : failedSheetRows[i]; };
        std::stable_sort(order.begin(), order.end(), [&place](std::size_t a, std::size_t b) { return place(a) < place(b); });
        failed = Permuted(std::move(failed), order);
        reasons = Permuted(std::move(reasons), order);
        failedCells = Permuted(std::move(failedCells), order);
        failedSheetRows = Permuted(std::move(failedSheetRows), order);
    }

private:
    template <class T>
    static std::vector<T> Permuted(std::vector<T> items, const std::vector<std::size_t>& order)
    {
        std::vector<T> permuted;
        permuted.reserve(items.size());
        for (std::size_t i : order)
            permuted.push_back(std::move(items[i]));
        return permuted;
    }
};
