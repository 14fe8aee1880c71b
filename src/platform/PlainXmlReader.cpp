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
    // Told at the first letter for most names, as every attribute of every tag asks.
    if (qualified.isEmpty() || qualified.front() != u'x')
        return false;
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

// How many of the bytes end on a whole character: the last one or more are held back when they
// begin a character that goes on in the next piece. Anything not UTF-8 is left to the decoder.
qsizetype WholeCharacterBytes(const char* bytes, qsizetype size)
{
    for (qsizetype back = 1; back <= std::min<qsizetype>(size, 4); ++back) {
        const uchar lead = uchar(bytes[size - back]);
        if ((lead & 0xC0) == 0x80)
            continue;  // a continuation byte: its lead is further back
        const qsizetype length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
        return length > back ? size - back : size;
    }
    return size;
}
}  // namespace

PlainXmlReader::PlainXmlReader(Source source) : m_source(std::move(source)), m_piece(kPieceBytes + 4, Qt::Uninitialized)
{
    m_at = m_end = m_searchedTo = m_window.constData();
}

bool PlainXmlReader::readPiece()
{
    const qint64 read = m_source ? m_source(m_piece.data() + m_heldBytes, kPieceBytes) : 0;
    if (read < 0)
        return false;
    m_sourceEnded = read == 0;
    const qsizetype had = m_heldBytes + qsizetype(read);
    // At the end, bytes still held are decoded as they are (to U+FFFD, which is not taken).
    const qsizetype whole = m_sourceEnded ? had : WholeCharacterBytes(m_piece.constData(), had);
    // What the window held before the token under way goes; the token and what follows stay,
    // and the piece is decoded after them. A byte order mark is kept as the character it is.
    const qsizetype at = m_at - m_window.constData();
    const qsizetype searched = m_searchedTo - m_at;
    m_window.remove(0, at);
    const qsizetype kept = m_window.size();
    m_window.resize(kept + m_decoder.requiredSpace(whole));
    QChar* const decoded = m_window.data() + kept;
    m_window.truncate(m_decoder.appendToBuffer(decoded, QByteArrayView(m_piece.constData(), whole)) - m_window.constData());
    std::copy(m_piece.constData() + whole, m_piece.constData() + had, m_piece.data());
    m_heldBytes = had - whole;
    m_at = m_window.constData();
    m_end = m_at + m_window.size();
    m_searchedTo = m_at + searched;
    // Carriage returns are normalised by XML and control characters refused: both are left
    // to the full reader, as is anything that did not decode (U+FFFD) or is no character.
    for (const QChar c : QStringView(m_window.constData() + kept, m_end)) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFD || u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

bool PlainXmlReader::holdNextToken()
{
    for (;;) {
        // A tag's own '<' is its first character; text holds none.
        const QChar* from = std::max(m_searchedTo, m_at != m_end && *m_at == u'<' ? m_at + 1 : m_at);
        const qsizetype found = QStringView(from, m_end).indexOf(u'<');
        if (found >= 0) {
            m_searchedTo = from + found;
            return true;
        }
        m_searchedTo = m_end;
        if (m_sourceEnded)
            return true;
        if (!readPiece())
            return false;
    }
}

void PlainXmlReader::pushOpen(QStringView qualified)
{
    m_openStarts.push_back(m_openNames.size());
    m_openNames.append(qualified.utf16(), size_t(qualified.size()));
}

QStringView PlainXmlReader::openTop() const
{
    return QStringView(m_openNames).sliced(qsizetype(m_openStarts.back()));
}

void PlainXmlReader::popOpen()
{
    m_openNames.resize(m_openStarts.back());
    m_openStarts.pop_back();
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
        if (!IsNamespaceDeclaration(attribute.name))
            continue;
        if (!IsLawfulDeclaration(attribute.name, attribute.value))
            return giveUp();
        if (!attribute.name.startsWith(u"xmlns:"))
            continue;
        if (!root)
            return giveUp();  // prefixes declared below the root are left to the full reader
        m_rootPrefixes.push_back(attribute.name.mid(6).toString());
    }
    if (!prefixDeclared(qualified) || (qualified.front() == u'x' && qualified.startsWith(u"xml")))
        return giveUp();
    for (const RawAttribute& attribute : raw) {
        if (IsNamespaceDeclaration(attribute.name))
            continue;
        if (!prefixDeclared(attribute.name))
            return giveUp();
        m_attributes.push_back({LocalName(attribute.name), attribute.value});
    }
    m_rootSeen = true;
    pushOpen(qualified);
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
    if (m_at == m_end || *m_at != u'>' || m_openStarts.empty() || openTop() != qualified)
        return giveUp();
    ++m_at;
    popOpen();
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
    if (m_popPending) {
        m_popPending = false;
        popOpen();
    }
    m_attributes.clear();
    m_resolved.clear();
    m_text = QStringView();
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = LocalName(openTop());
        m_popPending = true;
        return m_token = Token::EndElement;
    }
    if (m_token == Token::None) {
        if (!holdNextToken())
            return giveUp();
        if (m_at != m_end && *m_at == QChar(0xFEFF)) {
            ++m_at;
            if (!holdNextToken())
                return giveUp();
        }
        if (QStringView(m_at, m_end).startsWith(u"<?xml") && !readDeclaration())
            return giveUp();
    }
    for (;;) {
        if (!holdNextToken())
            return giveUp();
        if (m_at == m_end) {
            if (!m_rootSeen || !m_openStarts.empty())
                return giveUp();
            return m_token = Token::End;
        }
        if (m_openStarts.empty()) {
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
