#pragma once
// What an import makes of a workbook: the rows to send, and the rows that failed with one
// reason each (same order).

#include "platform/CellAsWritten.h"

#include <QString>
#include <vector>

template <class Record>
struct ImportRows
{
    std::vector<Record> toSend;
    // The sheet row (from 0) each row to send was read from (same order).
    std::vector<int> toSendSheetRows;
    std::vector<Record> failed;
    std::vector<QString> reasons;
    // The cells of each failed row that go back to the failed-rows workbook as other than their
    // text (same order; none for a row the service refused).
    std::vector<platform::CellsAsWritten> failedCells;
    // The sheet row (from 0) each failed row was read from, whose cells its reason names; -1 for
    // a row the service refused.
    std::vector<int> failedSheetRows;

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
        } else
            fail(std::move(record), std::move(reason), std::move(cells), sheetRow);
    }
};
