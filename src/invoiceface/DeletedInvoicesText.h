#pragma once
// What a question before a deletion says of the invoices it would delete: how many, how many of
// each kind in the order the kinds first appear, and which, each by its place in the list and its
// number as the lists show it ("将删除 3 张：火车票 2 张、增值税普通发票 1 张。\n第 1 张 (E123)、…").
// The first kNamedDeleted are named; more end the names with " 等".

#include "foundation/InvoiceInfo.h"

#include <QString>

#include <vector>

// An invoice a deletion would take and its place (from 0) in the list it was chosen in.
struct ChosenInvoice
{
    InvoiceInfo invoice;
    int place = 0;
};

inline constexpr int kNamedDeleted = 10;

QString DeletedInvoicesText(const std::vector<ChosenInvoice>& invoices);

// The names alone, joined by "、", with " 等" after the last when more were chosen than named.
QString DeletedInvoiceNames(const std::vector<ChosenInvoice>& invoices);
