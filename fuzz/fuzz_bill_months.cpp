// The bill navigator's month texts and bill order over arbitrary input: the first byte picks the
// part. Month lists split at "#" and join back to the text; a month splits at its first "-" into
// a year without "-" and the rest; reversing the runs of one state keeps the bills and the
// sequence of states, and reversing again gives the answer's order back.
#include "reimburse/BillMonthTexts.h"

#include <QStringList>

#include <cstdint>

namespace {

void Fail()
{
    __builtin_trap();
}

void CheckMonthTexts(const QString& text)
{
    const std::vector<QString> months = SplitBillMonths(text);
    QStringList joined;
    for (const QString& month : months)
        joined << month;
    // A trailing "#" leaves no empty last piece; everything else joins back as it was.
    QString expected = text;
    if (expected.endsWith(QLatin1Char('#')))
        expected.chop(1);
    if (joined.join(QLatin1Char('#')) != expected)
        Fail();
    for (const QString& month : months) {
        if (month.contains(QLatin1Char('#')))
            Fail();
        QString year = QStringLiteral("?");
        QString number = QStringLiteral("?");
        const bool split = SplitBillMonth(month, year, number);
        if (split != month.contains(QLatin1Char('-')))
            Fail();
        if (split && (year.contains(QLatin1Char('-')) || year + QLatin1Char('-') + number != month))
            Fail();
        if (!split && (year != QStringLiteral("?") || number != QStringLiteral("?")))
            Fail();
    }
}

void CheckRunReversal(const uint8_t* data, size_t size)
{
    std::vector<ReimbBillInfo> bills;
    for (size_t i = 0; i < size; ++i) {
        ReimbBillInfo bill;
        bill.bid = static_cast<int>(i);
        bill.reimbursementStateCode = data[i] % 6 - 1;  // -1 … 4
        bills.push_back(bill);
    }
    std::vector<ReimbBillInfo> reordered = bills;
    ReverseStateRuns(reordered);
    if (reordered.size() != bills.size())
        Fail();
    for (size_t i = 0; i < bills.size(); ++i) {
        if (reordered[i].reimbursementStateCode != bills[i].reimbursementStateCode)
            Fail();
    }
    ReverseStateRuns(reordered);
    for (size_t i = 0; i < bills.size(); ++i) {
        if (reordered[i].bid != bills[i].bid)
            Fail();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] & 1)
        CheckRunReversal(data + 1, size - 1);
    else
        CheckMonthTexts(QString::fromUtf8(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)));
    return 0;
}
