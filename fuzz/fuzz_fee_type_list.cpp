// Arbitrary fee types with their rules written as the "feeTypelist" text and read back through
// the settings set's reader: what comes back equals what was written, except that an empty last
// value of a rule drops; a value holding the separator "#" is refused by the writer.
#include "foundation/FeeTypeInfo.h"
#include "webservice/CWebServiceClient.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

QString Text(FuzzedDataProvider& input)
{
    return QString::fromUtf8(input.ConsumeRandomLengthString(24));
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    std::vector<FeeTypeInfo> feeTypes(input.ConsumeIntegralInRange<size_t>(0, 4));
    bool separatorInValue = false;
    for (FeeTypeInfo& feeType : feeTypes) {
        feeType.name = Text(input);
        feeType.rules.resize(input.ConsumeIntegralInRange<size_t>(0, 3));
        for (FeeRuleInfo& rule : feeType.rules) {
            rule.name = Text(input);
            rule.fieldKey = Text(input);
            rule.fieldValue.resize(input.ConsumeIntegralInRange<size_t>(0, 4));
            for (QString& value : rule.fieldValue) {
                value = Text(input);
                separatorInValue |= value.contains(QLatin1Char('#'));
            }
        }
    }

    QString text;
    QString refusal;
    const bool written = CWebServiceClient::FeeTypeListText(feeTypes, &text, &refusal);
    Require(written != separatorInValue);
    if (!written) {
        Require(!refusal.isEmpty());
        return 0;
    }

    const std::vector<FeeTypeInfo> read = CWebServiceClient::ParseFeeTypeList(text.toStdString());
    Require(read.size() == feeTypes.size());
    for (size_t i = 0; i < read.size(); ++i) {
        Require(read[i].name == feeTypes[i].name);
        Require(read[i].rules.size() == feeTypes[i].rules.size());
        for (size_t r = 0; r < read[i].rules.size(); ++r) {
            const FeeRuleInfo& sent = feeTypes[i].rules[r];
            const FeeRuleInfo& back = read[i].rules[r];
            Require(back.name == sent.name);
            Require(back.fieldKey == sent.fieldKey);
            std::vector<QString> expected = sent.fieldValue;
            if (!expected.empty() && expected.back().isEmpty())
                expected.pop_back();
            Require(back.fieldValue == expected);
        }
    }
    return 0;
}
