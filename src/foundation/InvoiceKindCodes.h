#pragma once
// The invoice type codes of the service's field dictionary ("invoiceType"), by the kind of paper
// each stands for. The dictionary gives every kind its display name; the program binds its rules
// (layouts, paper, checks, trips, export columns) by these codes.

namespace invoicekind {

inline constexpr int kVatSpecial = 1;              // 增值税专用发票
inline constexpr int kFreightVatSpecial = 2;       // 货物运输业增值税专用发票
inline constexpr int kMotorVehicleSales = 3;       // 机动车销售统一发票
inline constexpr int kVatOrdinary = 4;             // 增值税普通发票
inline constexpr int kOtherVerifiedKind = 8;       // verified from its typed key fields, stored without them
inline constexpr int kVatElectronicOrdinary = 10;  // 增值税电子普通发票
inline constexpr int kVatRoll = 11;                // 增值税普通发票(卷票)
inline constexpr int kVatElectronicToll = 14;      // 增值税电子普通发票(通行费)
inline constexpr int kUsedCarSales = 15;           // 二手车销售统一发票
inline constexpr int kRailwayTicket = 20;          // 火车票
inline constexpr int kBlockchain = 21;             // 区块链电子发票
inline constexpr int kOtherPassengerTicket = 22;   // a passenger ticket whose tax is deducted from its amount
inline constexpr int kQuota = 23;                  // 通用定额发票
inline constexpr int kOtherCodedKind24 = 24;       // named by the dictionary; paired with its paper by code and number
inline constexpr int kTaxiReceipt = 25;            // 出租车票
inline constexpr int kCoachTicket = 26;            // 公路客运车票
inline constexpr int kAirItinerary = 27;           // 航空运输电子客票行程单
inline constexpr int kOtherCodedKind28 = 28;       // named by the dictionary; paired with its paper by code and number
inline constexpr int kAmountOnlyKind = 99;         // named by the dictionary; paired with its paper by amount alone
inline constexpr int kAttachment = 101;            // an attachment record, not an invoice

// The VAT invoices drawn on the one VAT form: 1, 2, 4, 10 and 14 (the roll, 11, has a form of its own).
constexpr bool IsVatForm(int code)
{
    return code == kVatSpecial || code == kFreightVatSpecial || code == kVatOrdinary || code == kVatElectronicOrdinary ||
           code == kVatElectronicToll;
}

// The kinds the service verifies from their typed key fields (code, number, date, amount or check
// code), keeping what the tax authority answers: 1, 2, 3, 4, 10, 11, 14 and 15.
constexpr bool IsVerifiedFromKeyFields(int code)
{
    return IsVatForm(code) || code == kMotorVehicleSales || code == kVatRoll || code == kUsedCarSales;
}

}  // namespace invoicekind
