#pragma once
// The one-line summary of an invoice's goods, flight or itinerary lines that the invoice lists
// show in a cell: every cell as its display name, ":" and its value, cells joined by ",", rows
// by ";", cut to 126 characters and "..." when longer than 128.

#include "foundation/InvFieldInfo.h"
#include "foundation/InvoiceInfo.h"

#include <QString>
#include <optional>
#include <vector>

// Whether a field of that key holds goods-line text ("invoiceLists", "flights", "items").
bool IsGoodsListKey(const QString& key);

// The caption of a goods cell key: the FieldName of the last field detail with that CloudName
// among the fields of the dictionary's types of that code; the key itself when none matches.
QString GoodsCellDisplayName(const QString& key, int invoiceTypeCode, const std::vector<InvTypeInfo>& dictionary);

// The summary of goods-line text (see ParseGoodsRows): a cell without a value shows a single
// blank after its ":"; empty text gives an empty summary.
QString GoodsSummaryText(const QString& goodsText, int invoiceTypeCode, const std::vector<InvTypeInfo>& dictionary);

// A list cell of the invoice's first field with that CloudName: goods-line text as its summary,
// any other value as it stands; none when the invoice has no such field. The goods names
// ("commodityName"), which no invoice holds as a field of its own, are the names of its goods
// lines joined by ",", cut like a summary; none without goods lines. The code and number of a
// kind that prints them under names of its own are those fields (ListedFieldKey).
std::optional<QString> InvoiceFieldCellText(const InvoiceInfo& invoice, const QString& key,
                                            const std::vector<InvTypeInfo>& dictionary);
