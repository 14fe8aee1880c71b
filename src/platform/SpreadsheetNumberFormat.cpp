#include "platform/SpreadsheetNumberFormat.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace platform {

bool IsBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

namespace {

// Calls onLetter with each lower-cased character of a format code that is not quoted text, an
// escape, a fill, a padding or a bracketed colour or condition; a bracketed run of h, m or s
// ([h], [mm], [ss]) comes as its letter. onLetter returns true to stop; so does the call.
template <class OnLetter>
bool ForEachFormatLetter(QStringView code, OnLetter onLetter)
{
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i).toLower();
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                return false;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            const QString inside = code.mid(i + 1, close - i - 1).toString().toLower();
            if (!inside.isEmpty() && inside.count(inside.at(0)) == inside.size()
                && QStringView(u"hms").contains(inside.at(0)) && onLetter(inside.at(0)))
                return true;
            i = close;
        } else if (onLetter(c)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A custom format shows a date or time when it has a d, m, y, h or s outside quoted text,
// escapes, fills, paddings and bracketed colours or conditions ([h], [mm], [ss] count as time).
bool IsDateFormatCode(QStringView code)
{
    return ForEachFormatLetter(code, [](QChar c) { return QStringView(u"dmyhs").contains(c); });
}

// An m stands for minutes beside an h or an s, else for the month.
DateFormatParts DateFormatPartsOf(int id, QStringView code)
{
    DateFormatParts parts;
    if (!code.isEmpty()) {
        bool month = false;
        ForEachFormatLetter(code, [&](QChar c) {
            parts.date = parts.date || c == u'y' || c == u'd';
            parts.time = parts.time || c == u'h' || c == u's';
            month = month || c == u'm';
            return false;
        });
        parts.date = parts.date || (month && !parts.time);
        return parts;
    }
    const bool timeOnly = (id >= 18 && id <= 21) || (id >= 45 && id <= 47);
    parts.date = IsBuiltInDateFormat(id) && !timeOnly;
    parts.time = timeOnly || id == 22;
    return parts;
}



QString BuiltInFormatCode(int id)
{
    switch (id) {
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("\"$\"#,##0_);(\"$\"#,##0)");
    case 6: return QStringLiteral("\"$\"#,##0_);[Red](\"$\"#,##0)");
    case 7: return QStringLiteral("\"$\"#,##0.00_);(\"$\"#,##0.00)");
    case 8: return QStringLiteral("\"$\"#,##0.00_);[Red](\"$\"#,##0.00)");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?" "?/?" "?");  // "??/" split: a trigraph otherwise
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

bool IsGeneralFormatCode(QStringView code)
{
    const QStringView trimmed = code.trimmed();
    return trimmed.isEmpty() || trimmed.compare(u"General", Qt::CaseInsensitive) == 0 || trimmed.startsWith(u"G/")
           || trimmed == u"@";
}

namespace {

// Spreadsheet programs take format codes of at most 255 characters.
constexpr qsizetype kLongestFormatCode = 255;

// A number's decimal digits as shown with a fixed count of decimals.
struct RoundedDecimal {
    std::string whole;     // without leading zeros: empty for a value below 1
    std::string fraction;  // exactly the decimals asked for
};

// |value| rounded to decimals places: an integer a double holds exactly keeps every digit; any
// other value is first taken at the 15 significant digits spreadsheet programs show, then rounded
// half away from zero, so 2.675 shows as 2.68 with two decimals as it does there.
RoundedDecimal RoundDecimal(double value, int decimals)
{
    value = std::fabs(value);
    std::string digits;
    int point = 0;  // value = 0.digits × 10^point
    if (value == std::trunc(value) && value < 9007199254740992.0) {
        digits = std::to_string(static_cast<long long>(value));
        point = int(digits.size());
    } else {
        char text[40];
        const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
        const std::string_view all(text, std::size_t(written.ptr - text));
        const std::size_t exponentAt = all.find('e');
        for (const char c : all.substr(0, exponentAt)) {
            if (c != '.')
                digits += c;
        }
        int exponent = 0;
        const std::string_view exponentText = all.substr(exponentAt + 1);
        std::from_chars(exponentText.data() + (exponentText.front() == '+'), exponentText.data() + exponentText.size(), exponent);
        point = exponent + 1;
    }
    if (point < 0) {
        digits.insert(0, std::size_t(-point), '0');
        point = 0;
    }
    const std::size_t keep = std::size_t(point) + std::size_t(decimals);
    std::string kept = digits.substr(0, std::min(keep, digits.size()));
    kept.resize(keep, '0');
    if (keep < digits.size() && digits[keep] >= '5') {
        std::size_t i = kept.size();
        for (; i > 0; --i) {
            if (kept[i - 1] != '9') {
                ++kept[i - 1];
                break;
            }
            kept[i - 1] = '0';
        }
        if (i == 0) {
            kept.insert(kept.begin(), '1');
            ++point;
        }
    }
    RoundedDecimal rounded;
    rounded.whole = kept.substr(0, std::size_t(point));
    rounded.fraction = kept.substr(std::size_t(point));
    const std::size_t firstDigit = rounded.whole.find_first_not_of('0');
    rounded.whole.erase(0, firstDigit == std::string::npos ? rounded.whole.size() : firstDigit);
    return rounded;
}

// One piece of a format section.
struct FormatToken {
    enum Kind { Digit, Point, Comma, Percent, Literal } kind;
    QChar placeholder;  // a Digit's '0', '#' or '?'
    QString text;       // a Literal's characters
};

bool IsColourName(QStringView name)
{
    static const char16_t* const colours[] = {u"black", u"blue", u"cyan", u"green", u"magenta", u"red", u"white", u"yellow"};
    for (const char16_t* colour : colours) {
        if (name.compare(QStringView(colour), Qt::CaseInsensitive) == 0)
            return true;
    }
    return name.startsWith(u"color", Qt::CaseInsensitive);
}

// The sections of a code split at semicolons outside quotes, escapes and brackets.
QList<QStringView> SectionsOf(QStringView code)
{
    QList<QStringView> sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u';') {
            sections.append(code.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.append(code.mid(start));
    return sections;
}

// The tokens of one section; nothing for what cannot be shown exactly.
std::optional<QList<FormatToken>> TokensOf(QStringView section)
{
    QList<FormatToken> tokens;
    const auto literal = [&tokens](QString text) { tokens.append({FormatToken::Literal, QChar(), std::move(text)}); };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        switch (c.unicode()) {
        case u'"': {
            const qsizetype close = section.indexOf(u'"', i + 1);
            if (close < 0)
                return std::nullopt;
            literal(section.mid(i + 1, close - i - 1).toString());
            i = close;
            break;
        }
        case u'!':
            // Excel and WPS show the next character as it stands (0!.0,"万元" shows 5000000 as
            // 500.0万元), LibreOffice shows the "!" (5000!.0万元): what the user sees depends on
            // the program he opens the workbook with.
            return std::nullopt;
        case u'\\':
            // LibreOffice writes the "!" above as "\!" when it saves the workbook: every program
            // then shows the "!", which the user who wrote the format did not mean to see.
            if (i + 1 < section.size() && section.at(i + 1) == u'!')
                return std::nullopt;
            if (i + 1 < section.size())
                literal(QString(section.at(++i)));
            break;
        case u'_':  // room the width of the next character
            ++i;
            literal(QStringLiteral(" "));
            break;
        case u'*':  // a fill to the column's width
            ++i;
            break;
        case u'[': {
            const qsizetype close = section.indexOf(u']', i + 1);
            if (close < 0)
                return std::nullopt;
            const QStringView inside = section.mid(i + 1, close - i - 1);
            if (inside.startsWith(u'$')) {
                const qsizetype dash = inside.indexOf(u'-');
                literal(inside.mid(1, dash < 0 ? -1 : dash - 1).toString());
            } else if (!IsColourName(inside)) {
                return std::nullopt;  // a condition, an elapsed time or a numeral system
            }
            i = close;
            break;
        }
        case u'0':
        case u'#':
        case u'?':
            tokens.append({FormatToken::Digit, c, {}});
            break;
        case u'.':
            tokens.append({FormatToken::Point, c, {}});
            break;
        case u',':
            tokens.append({FormatToken::Comma, c, {}});
            break;
        case u'%':
            tokens.append({FormatToken::Percent, c, {}});
            break;
        case u'/':
        case u'@':
            return std::nullopt;  // a fraction; text beside a number
        default:
            if (c.isLetter() && c.unicode() < 0x80)
                return std::nullopt;  // an exponent, or letters spreadsheet programs read otherwise
            literal(QString(c));
        }
    }
    return tokens;
}

std::optional<QString> FormattedBySection(double number, bool negativeSign, QStringView section)
{
    const auto parsed = TokensOf(section);
    if (!parsed)
        return std::nullopt;
    QList<FormatToken> tokens = *parsed;
    qsizetype firstDigit = -1;
    qsizetype lastDigit = -1;
    qsizetype point = -1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind == FormatToken::Digit) {
            firstDigit = firstDigit < 0 ? i : firstDigit;
            lastDigit = i;
        } else if (tokens[i].kind == FormatToken::Point && point < 0) {
            point = i;
        } else if (tokens[i].kind == FormatToken::Point) {
            tokens[i] = {FormatToken::Literal, QChar(), QStringLiteral(".")};
        }
    }
    // A section without placeholders shows its text alone.
    QString shown;
    if (firstDigit < 0) {
        for (const FormatToken& token : tokens)
            shown += token.kind == FormatToken::Literal ? token.text : QString(token.placeholder);
        return shown;
    }
    const qsizetype wholeEnd = point >= 0 ? point : lastDigit + 1;  // the whole part's tokens end here
    // Commas right after the last placeholder, decimals or not, divide by a thousand each
    // (0.00,,"万元" shows 12345678 as 12.35万元).
    qsizetype trailingCommasEnd = lastDigit + 1;
    while (trailingCommasEnd < tokens.size() && tokens[trailingCommasEnd].kind == FormatToken::Comma)
        ++trailingCommasEnd;
    bool grouping = false;
    int scale = 0;
    int percents = 0;
    int decimals = 0;
    bool positionalLiterals = false;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        FormatToken& token = tokens[i];
        if (token.kind == FormatToken::Percent) {
            ++percents;
            token = {FormatToken::Literal, QChar(), QStringLiteral("%")};
        } else if (token.kind == FormatToken::Comma) {
            // Between the whole part's placeholders: thousands. Right after them: a thousandfold
            // scale. Anywhere else: the character itself.
            bool digitAfterInWhole = false;
            for (qsizetype j = i + 1; j < wholeEnd; ++j)
                digitAfterInWhole = digitAfterInWhole || tokens[j].kind == FormatToken::Digit;
            if (i > firstDigit && i < wholeEnd && digitAfterInWhole)
                grouping = true;
            else if ((i > firstDigit && i <= wholeEnd && !digitAfterInWhole) || (i > lastDigit && i < trailingCommasEnd))
                ++scale;
            else if (i > lastDigit)
                return std::nullopt;  // a comma apart from the digits after them: its meaning is not certain
            else {
                token = {FormatToken::Literal, QChar(), QStringLiteral(",")};
                continue;
            }
            token = {FormatToken::Literal, QChar(), QString()};
        } else if (token.kind == FormatToken::Digit && point >= 0 && i > point) {
            ++decimals;
        } else if (token.kind == FormatToken::Literal && i > firstDigit && i < wholeEnd && !token.text.isEmpty()) {
            positionalLiterals = true;
        }
    }
    if (grouping && positionalLiterals)
        return std::nullopt;
    double value = std::fabs(number);
    for (int i = 0; i < percents; ++i)
        value *= 100;
    for (int i = 0; i < scale; ++i)
        value /= 1000;
    if (!std::isfinite(value) || value >= 9007199254740992.0)
        return std::nullopt;
    const RoundedDecimal rounded = RoundDecimal(value, decimals);
    QString digits = QString::fromLatin1(rounded.whole.data(), qsizetype(rounded.whole.size()));

    // The whole part, from its last placeholder leftwards: each takes the next digit from the
    // right, the leftmost all digits still left; a 0 shows a zero and a ? a space where no digit is left.
    QString whole;
    if (grouping) {
        int minimum = 0;
        bool zeroSeen = false;
        for (qsizetype i = firstDigit; i < wholeEnd; ++i) {
            if (tokens[i].kind == FormatToken::Digit) {
                zeroSeen = zeroSeen || tokens[i].placeholder == u'0';
                minimum += zeroSeen;
            }
        }
        digits = digits.rightJustified(minimum, QLatin1Char('0'));
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, QLatin1Char(','));
        whole = digits;
    } else {
        qsizetype left = digits.size();
        for (qsizetype i = wholeEnd - 1; i >= firstDigit; --i) {
            const FormatToken& token = tokens[i];
            if (token.kind == FormatToken::Literal) {
                whole.prepend(token.text);
            } else if (token.kind == FormatToken::Digit) {
                if (i == firstDigit && left > 0) {
                    whole.prepend(digits.left(left));
                    left = 0;
                } else if (left > 0) {
                    whole.prepend(digits.at(--left));
                } else if (token.placeholder == u'0') {
                    whole.prepend(QLatin1Char('0'));
                } else if (token.placeholder == u'?') {
                    whole.prepend(QLatin1Char(' '));
                }
            }
        }
        // A whole part of placeholders that all sit after the point ("#.00", ".00") still shows
        // the digits the number has before it.
        if (firstDigit >= wholeEnd)
            whole = digits;
    }

    // The decimals: # leaves out trailing zeros, ? shows them as spaces.
    QString fraction;
    if (point >= 0) {
        const std::string& decimalDigits = rounded.fraction;
        const std::size_t lastNonZero = decimalDigits.find_last_not_of('0');
        std::size_t placeholder = 0;
        for (qsizetype i = point + 1; i <= lastDigit; ++i) {
            const FormatToken& token = tokens[i];
            if (token.kind == FormatToken::Literal) {
                fraction += token.text;
            } else if (token.kind == FormatToken::Digit) {
                const bool significant = lastNonZero != std::string::npos && placeholder <= lastNonZero;
                if (token.placeholder == u'0' || significant)
                    fraction += QLatin1Char(decimalDigits[placeholder]);
                else if (token.placeholder == u'?')
                    fraction += QLatin1Char(' ');
                ++placeholder;
            }
        }
    }

    QString prefix;
    for (qsizetype i = 0; i < std::min(firstDigit, point >= 0 ? point : firstDigit); ++i)
        prefix += tokens[i].text;
    QString suffix;
    for (qsizetype i = std::max(lastDigit, point) + 1; i < tokens.size(); ++i)
        suffix += tokens[i].text;
    const bool anyDigit = std::any_of(whole.cbegin(), whole.cend(), [](QChar c) { return c.isDigit() && c != u'0'; })
                          || rounded.fraction.find_first_not_of('0') != std::string::npos;
    shown = prefix + whole + (point >= 0 ? QStringLiteral(".") + fraction : QString()) + suffix;
    if (negativeSign && anyDigit)
        shown.prepend(QLatin1Char('-'));
    return shown;
}

}  // namespace

std::optional<QString> FormattedNumberText(double number, QStringView code)
{
    if (code.size() > kLongestFormatCode || !std::isfinite(number))
        return std::nullopt;
    const QList<QStringView> sections = SectionsOf(code);
    if (sections.size() > 4)
        return std::nullopt;
    // The first section shows positive numbers (all numbers when it stands alone), the second
    // negative ones without their sign, the third zero.
    QStringView section = sections.at(0);
    bool negativeSign = number < 0;
    if (number < 0 && sections.size() >= 2) {
        section = sections.at(1);
        negativeSign = false;
    } else if (number == 0 && sections.size() >= 3) {
        section = sections.at(2);
    }
    if (IsGeneralFormatCode(section))
        return std::nullopt;  // the caller shows General itself
    return FormattedBySection(number, negativeSign, section);
}

}  // namespace platform
