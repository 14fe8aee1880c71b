#pragma once
// The input checks the account dialogs share.

#include <QString>

namespace AccountInputRules {

// 6 to 16 characters, each an ASCII letter, a digit or one of _ . ! @ # $ & * -.
bool IsValidPassword(const QString& password);
// An address a mail program would send to: one "@", a local part of printable ASCII other
// than blanks, quotes, brackets and separators, and a domain of dot-separated labels made of
// letters, digits and inner hyphens, with at least one dot. Blanks anywhere refuse it.
bool IsValidEmail(const QString& address);
// The text with every blank (U+0020) removed.
QString WithoutBlanks(QString text);

}  // namespace AccountInputRules
