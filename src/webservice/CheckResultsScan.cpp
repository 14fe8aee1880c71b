#include "webservice/CheckResultsScan.h"

#include <algorithm>

namespace webservice {

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    // The blanks jsoncpp skips between tokens.
    void skipBlanks()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\r' || *m_at == '\n'))
            ++m_at;
    }
    bool atEnd() const { return m_at == m_end; }
    bool take(char c)
    {
        skipBlanks();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool peek(char c)
    {
        skipBlanks();
        return m_at != m_end && *m_at == c;
    }
    // A string without escapes; its bytes between the quotes.
    bool string(std::string_view& bytes)
    {
        if (!take('"'))
            return false;
        const char* begin = m_at;
        while (m_at != m_end && *m_at != '"') {
            if (*m_at == '\\')
                return false;
            ++m_at;
        }
        if (m_at == m_end)
            return false;
        bytes = std::string_view(begin, std::size_t(m_at - begin));
        ++m_at;
        return true;
    }
    // An integer of at most nine digits without a leading zero ("0" itself allowed), so it fits
    // an int and reads back as the same text; a "-0" is declined.
    bool integer(int& value)
    {
        skipBlanks();
        const char* at = m_at;
        const bool negative = at != m_end && *at == '-';
        if (negative)
            ++at;
        const char* digits = at;
        // A tenth digit is read only to decline the number, so the sum stays wider than an int.
        long long magnitude = 0;
        while (at != m_end && *at >= '0' && *at <= '9' && at - digits < 10) {
            magnitude = magnitude * 10 + (*at - '0');
            ++at;
        }
        const std::ptrdiff_t count = at - digits;
        if (count == 0 || count > 9 || (count > 1 && *digits == '0') || (negative && magnitude == 0))
            return false;
        if (!endsToken(at))
            return false;
        m_at = at;
        value = int(negative ? -magnitude : magnitude);
        return true;
    }
    bool literal()
    {
        skipBlanks();
        for (std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
            if (std::size_t(m_end - m_at) >= word.size() && std::equal(word.begin(), word.end(), m_at) &&
                endsToken(m_at + word.size())) {
                m_at += word.size();
                return true;
            }
        }
        return false;
    }
    // A plain value: a string, a short integer or a literal.
    bool scalar()
    {
        std::string_view ignored;
        int number = 0;
        if (peek('"'))
            return string(ignored);
        return integer(number) || literal();
    }

private:
    // What may follow a number or a literal in the plain shape.
    bool endsToken(const char* at) const
    {
        return at == m_end || *at == ',' || *at == '}' || *at == ' ' || *at == '\t' || *at == '\r' || *at == '\n';
    }

    const char* m_at;
    const char* m_end;
};

// A member's object of plain values; "code" must be an integer and "msg" a string.
bool ScanCheckObject(Scanner& scanner, ScannedCheck& check)
{
    check.isObject = true;
    check.code = 0;
    check.hasMessage = false;
    check.message = {};
    if (scanner.take('}'))
        return true;
    do {
        std::string_view name;
        if (!scanner.string(name) || !scanner.take(':'))
            return false;
        if (name == "code") {
            if (!scanner.integer(check.code))
                return false;
        } else if (name == "msg") {
            if (!scanner.string(check.message))
                return false;
            check.hasMessage = true;
        } else if (!scanner.scalar()) {
            return false;
        }
    } while (scanner.take(','));
    return scanner.take('}');
}

}  // namespace

bool ScanCheckResults(std::string_view text, std::vector<ScannedCheck>& checks)
{
    checks.clear();
    Scanner scanner(text);
    if (!scanner.take('{'))
        return false;
    if (!scanner.take('}')) {
        do {
            ScannedCheck check;
            if (!scanner.string(check.name) || !scanner.take(':'))
                return false;
            if (scanner.take('{')) {
                if (!ScanCheckObject(scanner, check))
                    return false;
            } else if (!scanner.scalar()) {
                return false;
            }
            const auto same = std::find_if(checks.begin(), checks.end(),
                                           [&](const ScannedCheck& seen) { return seen.name == check.name; });
            if (same != checks.end())
                *same = check;
            else
                checks.push_back(check);
        } while (scanner.take(','));
        if (!scanner.take('}'))
            return false;
    }
    scanner.skipBlanks();
    return scanner.atEnd();
}

}  // namespace webservice
