#pragma once
// Small pairs carried inside the user, bill and company records.

#include <QString>

// A pair of texts: a fee type with its quota, or a spare key/value of a bill.
struct KeyValueText
{
    QString key;
    QString value;
};

// A number with a text: a user id with the user's name.
struct IntTextPair
{
    int number = 0;
    QString text;
};
