// The texts of the review page built from or read out of the service's words: the earlier reason
// read from a bill's errorInfo, a reason written into errorInfo and read back, and the goods text
// of a review list cell.
#include "invoiceface/GoodsSummaryText.h"
#include "review/ReviewDecisionTexts.h"
#include "reimburse/ReviewFeedbackText.h"

#include <cstdint>
#include <cstdlib>

namespace {

std::vector<InvTypeInfo> Dictionary()
{
    InvTypeInfo type;
    type.InvoiceTypeIndex = 27;
    InvFieldInfo flights;
    flights.CloudName = QStringLiteral("flights");
    InvFieldDetail leave;
    leave.CloudName = QStringLiteral("leaveTime");
    leave.FieldName = QStringLiteral("起飞时间");
    flights.vecDetail.push_back(leave);
    type.vecField.push_back(flights);
    return {type};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)BillRejectionReason(text);

    // A reason this program sends comes back exactly as typed.
    if (!text.contains(QChar(0))) {
        const std::optional<QString> back = BillRejectionReason(BillRejectionJson(text));
        if (!back || *back != text) std::abort();
    }

    static const std::vector<InvTypeInfo> dictionary = Dictionary();
    const QString summary = GoodsSummaryText(text, 27, dictionary);
    if (summary.size() > 129 || (summary.size() == 129 && !summary.endsWith(QStringLiteral("...")))) std::abort();
    return 0;
}
