#pragma once
// The switches of an organisation's settings set (check rules and entry switches).

#include <QString>

struct InvoiceSetups
{
    int disHead = 0;              // buyer title and taxpayer number check
    int openOrgBlacklist = 0;
    int openGoodsBlacklist = 0;
    int redChapterDetection = 0;
    int repeatEntry = 0;
    int openCheckLaw = 0;
    int checkCrossYear = 0;       // 1 exactly when checkCrossYearText is not empty
    QString checkCrossYearText;   // cut-off "MM-DD" of the cross-year check
    int falsePrint = 0;
    int setId = 0;                // the settings set's id on the service
    int openVersuccessClear = 0;
    int openVererrorAgain = 0;
    int payeeSwitch = 0;
    int subsidyTicket = 0;
    int returnVoucher = 0;
};
