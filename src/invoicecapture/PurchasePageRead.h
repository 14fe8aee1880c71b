#pragma once
// One page of the signed-in user's purchase invoices, read with the page's filters. Read blocks
// and touches no widget and no shared record, so it runs on a worker.

#include "foundation/InvoiceInfo.h"

#include <QString>

#include <vector>

class PurchasePageRead
{
public:
    struct Query
    {
        int uid = 0;
        int setId = 0;              // of the first company the start-up loaded
        QString examineState;       // empty: every check state
        QString collectionType;     // empty: every entry mode
        int page = 1;
        int length = 0;

        bool operator==(const Query&) const = default;
    };
    struct Answer
    {
        int code = -1;  // 0 success, -1 unreadable answer
        std::vector<InvoiceInfo> invoices;
        int total = 0;      // 0 after a failure
        int pageCount = 0;  // 0 after a failure
        QString message;    // the service's reason for a failure
    };

    // The query of the signed-in user with the settings set of the configuration's first company.
    static Query ForCurrentUser(QString examineState, QString collectionType, int page, int length);
    static Answer Read(const Query& query);
};
