/*
 * Splits a page read in two: ForCurrentUser copies the global user and configuration values into a
 * Query, and Read then works from that Query and the web client.
 */
#include "invoicecapture/PurchasePageRead.h"

#include "foundation/CGlobalConfig.h"
#include "foundation/UserInfo.h"
#include "webservice/CWebServiceClient.h"

PurchasePageRead::Query PurchasePageRead::ForCurrentUser(QString examineState, QString collectionType, int page,
                                                         int length)
{
    Query query;
    query.uid = theCurrentUser.uid;
    // With no company loaded the set is 0, because front() on an empty vector is undefined.
    query.setId = theConfig.m_vecCompany.empty() ? 0 : theConfig.m_vecCompany.front().setId;
    query.examineState = std::move(examineState);
    query.collectionType = std::move(collectionType);
    query.page = page;
    query.length = length;
    return query;
}

PurchasePageRead::Answer PurchasePageRead::Read(const Query& query)
{
    Answer answer;
    answer.code = theWebClient.GetPur(query.uid, query.setId, query.examineState, query.collectionType, query.page,
                                      query.length, &answer.invoices, &answer.total, &answer.pageCount, &answer.message);
    // Whatever the call had filled in before failing is dropped, so only code and message carry
    // meaning.
    if (answer.code != 0) {
        answer.invoices.clear();
        answer.total = 0;
        answer.pageCount = 0;
    }
    return answer;
}
