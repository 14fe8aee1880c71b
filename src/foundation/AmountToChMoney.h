#pragma once
// Amounts in Chinese capital numerals (大写), as invoices print them beside the figures.

#include <QString>

// The amount in yuan as capitals, rounded to whole fen: "壹佰圆零伍分", "壹圆整". Empty for
// negative amounts (−0.0 included), NaN and infinities, amounts under half a fen, and amounts
// of more than 15 digits in fen.
QString AmountToChMoney(double amount);
