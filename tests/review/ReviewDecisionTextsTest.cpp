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

// 通过's question and its refusal of suspect invoices name those invoices alike: by their place in
// the bill's list and the number the list shows; of many, the first ten, " 等" and how many in all.
TEST(ReviewDecisionTexts, ThePassWordsNameTheWaitingAndTheSuspectInvoices)
{
    const auto bill = [](int count, int first, bool suspect) {
        std::vector<InvoiceInfo> records;
        for (int i = 0; i < count; ++i) {
            const bool named = i >= first;
            records.push_back(Decided(i + 1, named && !suspect ? 2 : 4));
            if (suspect && named)
                records.back().examineStateCode = 5;
            records.back().invoiceTexts[InvoiceText::invoiceNumber] = QStringLiteral("N%1").arg(i + 1);
        }
        return records;
    };
    const QString firstTen = QStringLiteral("第 1 张 (N1)、第 2 张 (N2)、第 3 张 (N3)、第 4 张 (N4)、第 5 张 (N5)、"
                                            "第 6 张 (N6)、第 7 张 (N7)、第 8 张 (N8)、第 9 张 (N9)、第 10 张 (N10)");
    const struct {
        QString (*words)(const std::vector<InvoiceInfo>&);
        bool suspect;
        QString head;
        QString label;
    } kinds[] = {
        {WaitingInvoicesQuestion, false, QStringLiteral("存在待审核发票！"), QStringLiteral("待审核")},
        {SuspectInvoicesRefusal, true, QStringLiteral("存在 疑似错票 状态的发票！"), QStringLiteral("疑似错票")},
    };
    for (const auto& kind : kinds) {
        const std::string label = kind.label.toStdString();
        EXPECT_EQ(kind.words(bill(3, 2, kind.suspect)), kind.head + QStringLiteral("\n\n%1 1 张：第 3 张 (N3)。").arg(kind.label))
            << label;
        EXPECT_EQ(kind.words(bill(3, 1, kind.suspect)),
                  kind.head + QStringLiteral("\n\n%1 2 张：第 2 张 (N2)、第 3 张 (N3)。").arg(kind.label))
            << label;
        EXPECT_EQ(kind.words(bill(10, 0, kind.suspect)), kind.head + QStringLiteral("\n\n%1 10 张：%2。").arg(kind.label, firstTen))
            << label;
        EXPECT_EQ(kind.words(bill(40, 0, kind.suspect)), kind.head + QStringLiteral("\n\n%1 40 张：%2 等。").arg(kind.label, firstTen))
            << label;
    }
    // A record without a number is named by its place alone.
    std::vector<InvoiceInfo> unnumbered{Decided(1, 2)};
    EXPECT_EQ(WaitingInvoicesQuestion(unnumbered), QStringLiteral("存在待审核发票！\n\n待审核 1 张：第 1 张。"));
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
