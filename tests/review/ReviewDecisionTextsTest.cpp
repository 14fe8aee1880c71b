// The texts a bill's decision sends: the decided invoices, the bill's rejection and the review
// mode; and the earlier reason read back from errorInfo.

#include "review/ReviewDecisionTexts.h"
#include "reimburse/ReviewFeedbackText.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

InvoiceInfo Decided(int invId, int state, const char* reason = "")
{
    InvoiceInfo record;
    record.invId = invId;
    record.reimbursementStateCode = state;
    record.rejectInfo = QString::fromUtf8(reason);
    return record;
}

TEST(ReviewDecisionTexts, DecidedInvoicesInRecordOrderAsValidJson)
{
    EXPECT_EQ(InvoiceDecisionsJson({Decided(20, 2), Decided(12, 3, "原因"), Decided(3, 1), Decided(15, 4)}),
              QStringLiteral(R"({"12":"原因","15":""})"));
    EXPECT_EQ(InvoiceDecisionsJson({Decided(20, 2)}), QString());
    EXPECT_EQ(InvoiceDecisionsJson({}), QString());

    // Quotes, backslashes and control characters no longer break the text.
    const QString reason = QStringLiteral("抬头\t\"错\"\\\n");
    const QString invoInfo = InvoiceDecisionsJson({Decided(7, 3, reason.toUtf8().constData())});
    QJsonParseError error{};
    const QJsonObject parsed = QJsonDocument::fromJson(invoInfo.toUtf8(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << invoInfo.toStdString();
    EXPECT_EQ(parsed.value("7").toString(), reason);
    const QString errorInfo = BillRejectionJson(reason);
    EXPECT_TRUE(errorInfo.startsWith(QStringLiteral(R"({"fee":{},"bill":")")));
    EXPECT_EQ(QJsonDocument::fromJson(errorInfo.toUtf8()).object().value("bill").toString(), reason);
}

TEST(ReviewDecisionTexts, ExamineTypeFollowsTheReviewMarks)
{
    EXPECT_EQ(ExamineType(false, false), 0);
    EXPECT_EQ(ExamineType(false, true), 0);
    EXPECT_EQ(ExamineType(true, false), 1);
    EXPECT_EQ(ExamineType(true, true), 2);
}

TEST(ReviewDecisionTexts, TheEarlierReasonComesBackFromErrorInfo)
{
    // What this program sends reads back as it was typed.
    EXPECT_EQ(BillRejectionReason(BillRejectionJson(QStringLiteral("a+b/c 08:30"))), QStringLiteral("a+b/c 08:30"));
    EXPECT_EQ(BillRejectionReason(BillRejectionJson(QStringLiteral("缺\t票"))), QStringLiteral("缺\t票"));
    EXPECT_EQ(BillRejectionReason(QString()), std::nullopt);
    EXPECT_EQ(BillRejectionReason(QStringLiteral("金额不符")), std::nullopt);
    EXPECT_EQ(BillRejectionReason(QStringLiteral(R"({"fee":{}})")), std::nullopt);
}

}  // namespace
