#pragma once
// The tokens of an XML document as one list of texts, from QXmlStreamReader and from
// PlainXmlReader alike, so both roads can be compared: "S:name a=v ..." for a start, "E:name"
// for an end, "T:text" for the text between two tags (runs merged). White space outside the
// root is left out, as QXmlStreamReader reports it differently.

#include "platform/PlainXmlReader.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace testsupport {

template <class Reader>
void AppendToken(const Reader& xml, int& depth, QStringList& trail)
{
    if (xml.isStartElement()) {
        QString start = u"S:"_qs + xml.name().toString();
        for (const auto& attribute : xml.attributes())
            start += u' ' + attribute.name().toString() + u'=' + attribute.value().toString();
        trail << start;
        ++depth;
    } else if (xml.isEndElement()) {
        trail << u"E:"_qs + xml.name().toString();
        --depth;
    } else if (xml.isCharacters() && depth > 0) {
        if (!trail.isEmpty() && trail.last().startsWith(u"T:"))
            trail.last() += xml.text().toString();
        else
            trail << u"T:"_qs + xml.text().toString();
    }
}

// The full reader's tokens; false when it refuses the document.
inline bool QtTrail(const QByteArray& document, QStringList& trail)
{
    QXmlStreamReader xml(document);
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            return false;
        AppendToken(xml, depth, trail);
    }
    return !xml.hasError();
}

// The quick reader's tokens, its source handing the document over at most pieceBytes at a time;
// false when it gave up.
inline bool PlainTrail(const QByteArray& document, QStringList& trail, qint64 pieceBytes = platform::PlainXmlReader::kPieceBytes)
{
    qsizetype handed = 0;
    platform::PlainXmlReader xml([&](char* into, qint64 room) {
        const qsizetype size = qsizetype(std::min({room, pieceBytes, qint64(document.size() - handed)}));
        std::copy_n(document.constData() + handed, size, into);
        handed += size;
        return qint64(size);
    });
    int depth = 0;
    for (;;) {
        const auto token = xml.readNext();
        if (token == platform::PlainXmlReader::Token::End)
            return true;
        if (token == platform::PlainXmlReader::Token::GaveUp)
            return false;
        AppendToken(xml, depth, trail);
    }
}

}  // namespace testsupport
