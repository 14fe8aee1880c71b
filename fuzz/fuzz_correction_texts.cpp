// The texts a corrected invoice is saved with, on arbitrary typed values: "val" and "allopatry"
// parse back with jsoncpp to the very texts that were typed (quotes, backslashes, control
// characters and separators included) and keep their amounts numbers; and goods-line text read
// into the editor's rows and written back gives the same rows again, as does any value the
// goods edits accept.
#include "invoicecapture/CorrectionRequestText.h"
#include "invoicecapture/DetailRowText.h"
#include "invoicecapture/GoodsValueValidator.h"

#include <json/reader.h>

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition) std::abort();
}

Json::Value Parsed(const QString& text)
{
    Json::Value value;
    Require(Json::Reader().parse(text.toStdString(), value, false));
    return value;
}

void CheckVal(const QStringList& pieces)
{
    InvTypeInfo type;
    type.InvoiceTypeIndex = 25;
    const auto field = [](const char* key, int shown, const QString& value = {}) {
        InvFieldInfo f;
        f.CloudName = QString::fromLatin1(key);
        f.bEditShow = shown;
        f.strValue = value;
        return f;
    };
    type.vecField = {field("invoiceType", 1), field("passengerName", 1), field("amountTax", 1),
                     field("hidden", 0, pieces.value(0)), field("flights", 1)};
    type.vecField.back().vecDetail = {InvFieldDetail{{}, QStringLiteral("出发"), QStringLiteral("from"), 1, 0, {}}};

    const KeyedTexts basic{{"passengerName", pieces.value(1)}, {"amountTax", pieces.value(2)}};
    std::vector<KeyedTexts> goods;
    for (qsizetype i = 3; i + 1 < pieces.size(); i += 2)
        goods.push_back({{pieces[i], pieces[i + 1]}});
    QString trueAmount = pieces.value(pieces.size() - 1);
    ValKeptTexts kept;
    const Json::Value val = Parsed(BuildCorrectionVal(type, basic, goods, trueAmount, kept));
    Require(val["invoiceType"].asString() == "25");
    Require(QString::fromStdString(val["passengerName"].asString()) == pieces.value(1));
    Require(QString::fromStdString(val["amountTax"].asString()) == pieces.value(2));
    Require(QString::fromStdString(val["hidden"].asString()) == pieces.value(0));
    Require(val["flights"].size() == goods.size());
    for (Json::ArrayIndex i = 0; i < val["flights"].size(); ++i) {
        const Json::Value& row = val["flights"][i];
        const std::string key = goods[i][0].first.toStdString();
        Require(row.size() == 1 && row.isMember(key));
        Require(QString::fromStdString(row[key].asString()) == goods[i][0].second);
    }

    std::vector<KeyedTexts> legs;
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
        legs.push_back({{QStringLiteral("from"), pieces[i]}, {QStringLiteral("vehicle"), pieces[i + 1]}});
    const Json::Value allopatry = Parsed(BuildAllopatry(legs, 7, pieces.value(0)));
    Require(allopatry.size() == legs.size());
    for (Json::ArrayIndex i = 0; i < allopatry.size(); ++i) {
        Require(QString::fromStdString(allopatry[i]["from"].asString()) == legs[i][0].second);
        Require(QString::fromStdString(allopatry[i]["vehicle"].asString()) == legs[i][1].second);
        Require(allopatry[i]["invId"].asInt() == 7 && allopatry[i]["amount"].isNumeric());
    }
}

// The editor leaves empty cells out; what it writes back must read as the same rows.
std::vector<KeyedTexts> ShownRows(const QString& text)
{
    std::vector<KeyedTexts> rows = SplitDetailRows(text);
    for (KeyedTexts& row : rows)
        std::erase_if(row, [](const KeyedText& cell) { return cell.first.isEmpty() && cell.second.isEmpty(); });
    return rows;
}

void CheckGoodsRows(const QString& text, const QStringList& pieces)
{
    const std::vector<KeyedTexts> rows = ShownRows(text);
    // A last row without cells writes nothing and so is not read again; every other row is.
    std::vector<KeyedTexts> expected = rows;
    if (!expected.empty() && expected.back().empty()) expected.pop_back();
    Require(ShownRows(JoinDetailRows(rows)) == expected);

    // Values as a goods edit keeps them after losing the focus.
    GoodsValueValidator validator;
    std::vector<KeyedTexts> typed(2);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        QString value = pieces[i];
        int position = 0;
        if (validator.validate(value, position) == QValidator::Invalid) continue;
        validator.fixup(value);
        typed[size_t(i % 2)].emplace_back(i % 3 ? QStringLiteral("amount") : QStringLiteral("name"), value);
    }
    Require(SplitDetailRows(JoinDetailRows(typed)) == typed || typed[0].empty() || typed[1].empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList pieces = input.split(QChar(0x1E));
    CheckVal(pieces);
    CheckGoodsRows(input, pieces);
    return 0;
}
