#pragma once
// Dates of the field editor's texts.

#include <QDate>
#include <QString>

// The date of a basic field's text such as "2021 - 5 - 9": blanks are ignored and the first
// three pieces between "-" give year, month and day (the digits in each). Invalid (the picker
// shows empty) with fewer than three pieces, a zero part or no such day.
QDate BasicFieldDate(const QString& text);

// The date of a travel leg's text: year, month and day from the first three pieces between "-",
// 1990-01-01 when there are fewer, a zero month or day counting as 1. Invalid for an empty text
// or no such day (the picker keeps the current day).
QDate TravelLegDate(const QString& text);
