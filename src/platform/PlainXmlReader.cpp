#include "platform/PlainXmlReader.h"

#include <QRegularExpression>

#include <algorithm>

namespace platform {
namespace {
bool IsSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool IsNameChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'_')
        return true;
    return !first && ((u >= u'0' && u <= u'9') || u == u'-' || u == u'.');
}

bool IsXmlChar(char32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD)
           || (code >= 0x10000 && code <= 0x10FFFF);
}

// Where the first ':' of a name is, -1 without one; names are short, so a plain loop.
qsizetype ColonIn(QStringView qualified)
{
    const char16_t* chars = qualified.utf16();
    for (qsizetype i = 0; i < qualified.size(); ++i)
        if (chars[i] == u':')
            return i;
    return -1;
}

bool IsNamespaceDeclaration(QStringView qualified)
{
    return qualified == u"xmlns" || qualified.startsWith(u"xmlns:");
}

// Namespaces in XML forbid a declaration that rebinds the reserved prefixes or names, or
// unbinds a prefix ("xmlns:p=\"\""); QXmlStreamReader refuses such a document, so the quick
// road takes only the declarations that break no rule.
bool IsLawfulDeclaration(QStringView qualified, QStringView value)
{
    static constexpr QStringView kXmlNamespace = u"http://www.w3.org/XML/1998/namespace";
    static constexpr QStringView kXmlnsNamespace = u"http://www.w3.org/2000/xmlns/";
    if (value == kXmlNamespace || value == kXmlnsNamespace)
        return false;
    if (qualified == u"xmlns")
        return true;
    const QStringView prefix = qualified.mid(6);
    return !value.isEmpty() && prefix != u"xml" && prefix != u"xmlns";
}
}  // namespace

PlainXmlReader::PlainXmlReader(const QByteArray& utf8) : m_document(QString::fromUtf8(utf8))
{
    m_at = m_document.constData();
    m_end = m_at + m_document.size();
    // Carriage returns are normalised by XML and control characters refused: both are left
    // to the full reader, as is anything that did not decode (U+FFFD) or is no character.
    for (const QChar* c = m_at; c != m_end; ++c) {
        const char16_t u = c->unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFD || u == 0xFFFE || u == 0xFFFF) {
            m_unusable = true;
            break;
        }
    }
}

PlainXmlReader::Token PlainXmlReader::giveUp()
{
    m_unusable = true;
    return m_token = Token::GaveUp;
}

void PlainXmlReader::skipSpace()
{
    while (m_at != m_end && IsSpace(*m_at))
        ++m_at;
}

QStringView PlainXmlReader::LocalName(QStringView qualified)
{
    const qsizetype colon = ColonIn(qualified);
    return colon < 0 ? qualified : qualified.mid(colon + 1);
}

bool PlainXmlReader::prefixDeclared(QStringView qualified) const
{
    const qsizetype colon = ColonIn(qualified);
    if (colon < 0)
        return true;
    const QStringView prefix = qualified.left(colon);
    if (prefix == u"xml" || prefix == u"xmlns")
        return true;
    for (const QString& declared : m_rootPrefixes) {
        if (declared == prefix)
            return true;
    }
    return false;
}

bool PlainXmlReader::readName(QStringView& qualified)
{
    const QChar* start = m_at;
    int colons = 0;
    bool first = true;
    while (m_at != m_end) {
        if (*m_at == u':') {
            if (first || ++colons > 1)
                return false;
            first = true;
        } else if (IsNameChar(*m_at, first)) {
            first = false;
        } else {
            break;
        }
        ++m_at;
    }
    if (first)  // empty, or ending in ':'
        return false;
    qualified = QStringView(start, m_at);
    return true;
}

bool PlainXmlReader::appendReference(QString& into)
{
    // m_at is at '&'.
    const QChar* semicolon = m_at + 1;
    while (semicolon != m_end && *semicolon != u';' && semicolon - m_at < 12)
        ++semicolon;
    if (semicolon == m_end || *semicolon != u';')
        return false;
    const QStringView name(m_at + 1, semicolon);
    m_at = semicolon + 1;
    if (name == u"lt")
        into += u'<';
    else if (name == u"gt")
        into += u'>';
    else if (name == u"amp")
        into += u'&';
    else if (name == u"quot")
        into += u'"';
    else if (name == u"apos")
        into += u'\'';
    else if (name.startsWith(u'#') && name.size() > 1) {
        const bool hex = name.at(1) == u'x';
        const QStringView digits = name.mid(hex ? 2 : 1);
        if (digits.isEmpty())
            return false;
        char32_t code = 0;
        for (QChar digit : digits) {
            const char16_t u = digit.unicode();
            int value = -1;
            if (u >= u'0' && u <= u'9')
                value = u - u'0';
            else if (hex && u >= u'a' && u <= u'f')
                value = u - u'a' + 10;
            else if (hex && u >= u'A' && u <= u'F')
                value = u - u'A' + 10;
            if (value < 0 || code > 0x10FFFF)
                return false;
            code = code * (hex ? 16 : 10) + char32_t(value);
        }
        if (!IsXmlChar(code))
            return false;
        into += QString::fromUcs4(&code, 1);
    } else {
        return false;
    }
    return true;
}

QStringView PlainXmlReader::resolved(const QChar* from, const QChar* to)
{
    QString text;
    text.reserve(to - from);
    const QChar* saved = m_at;
    m_at = from;
    while (m_at != to) {
        if (*m_at == u'&') {
            if (!appendReference(text) || m_at > to) {
                m_at = saved;
                return QStringView();  // a null view: the reference is not one of ours
            }
        } else {
            text += *m_at++;
        }
    }
    m_at = saved;
    m_resolved.push_back(std::move(text));
    return m_resolved.back().isNull() ? QStringView(u"") : QStringView(m_resolved.back());
}

bool PlainXmlReader::readAttributeValue(QStringView& value)
{
    if (m_at == m_end || (*m_at != u'"' && *m_at != u'\''))
        return false;
    const QChar quote = *m_at++;
    const QChar* start = m_at;
    bool references = false;
    for (; m_at != m_end && *m_at != quote; ++m_at) {
        // '<' is refused by XML; tabs and newlines are normalised to spaces: the full reader decides.
        if (*m_at == u'<' || *m_at == u'\t' || *m_at == u'\n')
            return false;
        references = references || *m_at == u'&';
    }
    if (m_at == m_end)
        return false;
    const QChar* stop = m_at++;
    if (!references) {
        value = QStringView(start, stop);
        return true;
    }
    value = resolved(start, stop);
    return !value.isNull();
}

bool PlainXmlReader::readDeclaration()
{
    static const QRegularExpression declaration(QStringLiteral(
        R"(^<\?xml[ \t\n]+version[ \t\n]*=[ \t\n]*(["'])1\.0\1)"
        R"(([ \t\n]+encoding[ \t\n]*=[ \t\n]*(["'])[Uu][Tt][Ff]-8\3)?)"
        R"(([ \t\n]+standalone[ \t\n]*=[ \t\n]*(["'])(yes|no)\5)?[ \t\n]*\?>)"));
    // Only the document's head is handed over: the expression library checks all of its subject
    // first. A declaration longer than that is left to the full reader.
    constexpr qsizetype kLongestDeclaration = 512;
    const QStringView head(m_at, std::min<qsizetype>(m_end - m_at, kLongestDeclaration));
    const auto match = declaration.match(head, 0, QRegularExpression::NormalMatch,
                                         QRegularExpression::AnchorAtOffsetMatchOption);
    if (!match.hasMatch())
        return false;
    m_at += match.capturedLength(0);
    return true;
}

PlainXmlReader::Token PlainXmlReader::readTag()
{
    ++m_at;  // '<'
    QStringView qualified;
    if (!readName(qualified))
        return giveUp();
    std::vector<RawAttribute>& raw = m_rawAttributes;
    raw.clear();  // keeps its capacity for the next tag
    for (;;) {
        const QChar* before = m_at;
        skipSpace();
        if (m_at == m_end)
            return giveUp();
        if (*m_at == u'/') {
            if (m_at + 1 == m_end || m_at[1] != u'>')
                return giveUp();
            m_at += 2;
            m_pendingEnd = true;
            break;
        }
        if (*m_at == u'>') {
            ++m_at;
            break;
        }
        if (m_at == before)
            return giveUp();  // attributes are set apart by white space
        RawAttribute attribute;
        if (!readName(attribute.name))
            return giveUp();
        skipSpace();
        if (m_at == m_end || *m_at != u'=')
            return giveUp();
        ++m_at;
        skipSpace();
        if (!readAttributeValue(attribute.value))
            return giveUp();
        for (const RawAttribute& earlier : raw) {
            if (LocalName(earlier.name) == LocalName(attribute.name))
                return giveUp();
        }
        raw.push_back(attribute);
    }
    const bool root = !m_rootSeen;
    for (const RawAttribute& attribute : raw) {
        if (IsNamespaceDeclaration(attribute.name) && !IsLawfulDeclaration(attribute.name, attribute.value))
            return giveUp();
        if (!attribute.name.startsWith(u"xmlns:"))
            continue;
        if (!root)
            return giveUp();  // prefixes declared below the root are left to the full reader
        m_rootPrefixes.push_back(attribute.name.mid(6).toString());
    }
    if (!prefixDeclared(qualified) || qualified.startsWith(u"xml"))
        return giveUp();
    for (const RawAttribute& attribute : raw) {
        if (IsNamespaceDeclaration(attribute.name))
            continue;
        if (!prefixDeclared(attribute.name))
            return giveUp();
        m_attributes.push_back({LocalName(attribute.name), attribute.value});
    }
    m_rootSeen = true;
    m_open.push_back(qualified);
    m_name = LocalName(qualified);
    return m_token = Token::StartElement;
}

PlainXmlReader::Token PlainXmlReader::readEndTag()
{
    m_at += 2;  // "</"
    QStringView qualified;
    if (!readName(qualified))
        return giveUp();
    skipSpace();
    if (m_at == m_end || *m_at != u'>' || m_open.empty() || m_open.back() != qualified)
        return giveUp();
    ++m_at;
    m_open.pop_back();
    m_name = LocalName(qualified);
    return m_token = Token::EndElement;
}

PlainXmlReader::Token PlainXmlReader::readCharacters()
{
    const QChar* start = m_at;
    bool references = false;
    bool brackets = false;
    while (m_at != m_end && *m_at != u'<') {
        references = references || *m_at == u'&';
        brackets = brackets || *m_at == u']';
        ++m_at;
    }
    const QStringView raw(start, m_at);
    if (brackets && raw.contains(u"]]>"))
        return giveUp();
    if (references) {
        m_text = resolved(start, m_at);
        if (m_text.isNull())
            return giveUp();
    } else {
        m_text = raw;
    }
    return m_token = Token::Characters;
}

PlainXmlReader::Token PlainXmlReader::readNext()
{
    if (m_unusable)
        return giveUp();
    if (m_token == Token::End)
        return m_token;
    m_attributes.clear();
    m_resolved.clear();
    m_text = QStringView();
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = LocalName(m_open.back());
        m_open.pop_back();
        return m_token = Token::EndElement;
    }
    if (m_token == Token::None) {
        if (m_at != m_end && *m_at == QChar(0xFEFF))
            ++m_at;
        if (QStringView(m_at, m_end).startsWith(u"<?xml") && !readDeclaration())
            return giveUp();
    }
    for (;;) {
        if (m_at == m_end) {
            if (!m_rootSeen || !m_open.empty())
                return giveUp();
            return m_token = Token::End;
        }
        if (m_open.empty()) {
            // Before and after the root only white space and the root itself.
            if (IsSpace(*m_at)) {
                skipSpace();
                continue;
            }
            if (*m_at != u'<' || m_rootSeen || m_at + 1 == m_end || m_at[1] == u'!' || m_at[1] == u'?' || m_at[1] == u'/')
                return giveUp();
            return readTag();
        }
        if (*m_at != u'<')
            return readCharacters();
        if (m_at + 1 == m_end || m_at[1] == u'!' || m_at[1] == u'?')
            return giveUp();
        return m_at[1] == u'/' ? readEndTag() : readTag();
    }
}

}  // namespace platform
