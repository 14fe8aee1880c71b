#pragma once
// A quick reader for the plain XML that spreadsheet writers emit for worksheets and shared
// strings: elements, attributes, text, the five named and the numeric character references,
// and an XML declaration for UTF-8. It hands out the tokens QXmlStreamReader would for such a
// document (local names, attributes without namespace declarations, resolved text), through
// the same calls. Anything beyond that plain subset, or anything QXmlStreamReader might refuse
// (comments, CDATA, DOCTYPE, processing instructions, prefixes not declared on the root,
// carriage returns, control characters, undecodable UTF-8, a duplicate attribute, mismatched
// tags, a missing or second root) makes it give up; the caller then reads the document again
// with QXmlStreamReader, which decides.
//
// The document is decoded a piece at a time as its bytes arrive, into a window that holds the
// token under way: a token never holds a '<' but at its start, so the window reaches to the next
// '<' after it (or to the document's end). What a token hands out (names, attributes, text) is
// good until the next token is read, as with QXmlStreamReader.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <functional>
#include <string>
#include <vector>

namespace platform {

class PlainXmlReader {
public:
    enum class Token { None, StartElement, EndElement, Characters, End, GaveUp };

    struct Attribute {
        QStringView localName;
        QStringView attributeValue;
        QStringView name() const { return localName; }
        QStringView value() const { return attributeValue; }
    };

    // Where the document's UTF-8 bytes come from: the next of them copied into at most room
    // bytes at into, how many (0 at the document's end), or -1 when they cannot be had (the
    // reader then gives up).
    using Source = std::function<qint64(char* into, qint64 room)>;

    explicit PlainXmlReader(Source source);

    // The bytes asked of the source at a time.
    static constexpr qint64 kPieceBytes = 64 * 1024;

    // The next token: End after the root closed, GaveUp when the document leaves the subset.
    Token readNext();

    bool isStartElement() const { return m_token == Token::StartElement; }
    bool isEndElement() const { return m_token == Token::EndElement; }
    bool isCharacters() const { return m_token == Token::Characters; }
    QStringView name() const { return m_name; }
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    QStringView text() const { return m_text; }
    qint64 lineNumber() const { return 0; }  // the quick road never reports an error itself

private:
    Token giveUp();
    bool holdNextToken();
    bool readPiece();
    void pushOpen(QStringView qualified);
    QStringView openTop() const;
    void popOpen();
    Token readTag();
    Token readEndTag();
    Token readCharacters();
    bool readDeclaration();
    bool readName(QStringView& qualified);
    bool readAttributeValue(QStringView& value);
    QStringView resolved(const QChar* from, const QChar* to);
    bool appendReference(QString& into);
    bool prefixDeclared(QStringView qualified) const;
    static QStringView LocalName(QStringView qualified);
    void skipSpace();

    Source m_source;
    QByteArray m_piece;            // bytes read, the last ones held while they end in part of a character
    qsizetype m_heldBytes = 0;
    bool m_sourceEnded = false;
    // Pieces are cut on whole characters, so each is decoded on its own.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QString m_window;              // the document decoded from the token under way on
    const QChar* m_at = nullptr;
    const QChar* m_end = nullptr;
    const QChar* m_searchedTo = nullptr;  // no '<' after the token's start before this
    Token m_token = Token::None;
    QStringView m_name;
    QStringView m_text;
    std::vector<Attribute> m_attributes;
    struct RawAttribute {
        QStringView name;  // qualified
        QStringView value;
    };
    std::vector<RawAttribute> m_rawAttributes;  // the tag under way's, before their checks
    std::u16string m_openNames;            // qualified names of the open elements, one after another
    std::vector<size_t> m_openStarts;      // where each begins there
    bool m_popPending = false;             // the element last ended is still on the list, for its name
    std::vector<QString> m_rootPrefixes;   // prefixes the root declares
    std::vector<QString> m_resolved;       // this token's texts with references, resolved
    bool m_pendingEnd = false;             // an empty element's end comes next
    bool m_rootSeen = false;
    bool m_unusable = false;               // characters the plain road does not take
};

}  // namespace platform
