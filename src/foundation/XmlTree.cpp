/*
 * Turns XML text into a tree of elements and writes such a tree back out. Parsing drives a stream
 * reader over the bytes with a stack of open elements, and the finished tree becomes the
 * document's root only after the whole text has been accepted. Writing walks the tree recursively,
 * replaces characters XML cannot carry, and hands the finished bytes to an output file that is
 * committed last. Elements own their children by value in vectors, so pointers and references
 * handed out by the lookups last only until the parent's list of children changes.
 */
#include "foundation/XmlTree.h"

#include "foundation/OutputFile.h"
#include "foundation/ProfileIni.h"

#include <QFile>
#include <QLoggingCategory>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

Q_LOGGING_CATEGORY(lcXml, "talvorium.xml")

QString XmlElement::attribute(const QString& name) const
{
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value;
    // A missing attribute and one stored with an empty value look alike here; hasAttribute tells
    // them apart.
    return QString();
}

int XmlElement::intAttribute(const QString& name) const
{
    return ProfileIni::LeadingInt(attribute(name));
}

bool XmlElement::hasAttribute(const QString& name) const
{
    for (const auto& attribute : m_attributes)
        if (attribute.first == name)
            return true;
    return false;
}

// The parser and the program both add attributes through here, which keeps each name unique within
// an element and lets the lookups stop at the first match.
void XmlElement::setAttribute(const QString& name, const QString& value)
{
    for (auto& attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    m_attributes.emplace_back(name, value);
}

void XmlElement::setAttribute(const QString& name, int value)
{
    setAttribute(name, QString::number(value));
}

// The size of the list stands for "none", so a from at or past the end gives the same answer. To
// step through equal names, pass the last index found plus one.
std::size_t XmlElement::childIndex(const QString& name, std::size_t from) const
{
    for (std::size_t i = from; i < m_children.size(); ++i)
        if (m_children[i].m_name == name)
            return i;
    return m_children.size();
}

XmlElement* XmlElement::child(const QString& name, std::size_t from)
{
    const std::size_t i = childIndex(name, from);
    return i < m_children.size() ? &m_children[i] : nullptr;
}

const XmlElement* XmlElement::child(const QString& name, std::size_t from) const
{
    const std::size_t i = childIndex(name, from);
    return i < m_children.size() ? &m_children[i] : nullptr;
}

// The pointers lead into m_children: appending or removing a child of this element while holding
// them can leave them dangling.
std::vector<XmlElement*> XmlElement::children(const QString& name)
{
    std::vector<XmlElement*> found;
    for (auto& child : m_children)
        if (child.m_name == name)
            found.push_back(&child);
    return found;
}

std::vector<const XmlElement*> XmlElement::children(const QString& name) const
{
    std::vector<const XmlElement*> found;
    for (const auto& child : m_children)
        if (child.m_name == name)
            found.push_back(&child);
    return found;
}

// The returned reference holds until the next append to this same element, which may move all its
// children to new storage. Appending to the returned child itself does not disturb it.
XmlElement& XmlElement::appendChild(const QString& name)
{
    return m_children.emplace_back(name);
}

void XmlElement::removeChildren(const QString& name)
{
    std::erase_if(m_children, [&](const XmlElement& child) { return child.m_name == name; });
}

// The old tree is dropped first and the new one grows in a local, so every early return leaves the
// document empty rather than half filled.
bool XmlDocument::parse(const QByteArray& text)
{
    m_root.reset();
    QXmlStreamReader reader(text);
    auto root = std::make_unique<XmlElement>();
    // Path of open elements; pointers stay valid because only the innermost element grows.
    std::vector<XmlElement*> open;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            XmlElement* element = nullptr;
            if (open.empty()) {
                if (haveRoot)
                    return false;
                *root = XmlElement(reader.name().toString());
                element = root.get();
                haveRoot = true;
            } else {
                // Checked before the element is added: with 64 elements open, the next one would
                // be the 65th level and is refused. This also bounds how deep WriteElement
                // recurses for a parsed tree.
                if (static_cast<int>(open.size()) >= kMaxDepth)
                    return false;
                element = &open.back()->appendChild(reader.name().toString());
            }
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element->setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            open.push_back(element);
            break;
        }
        // Closing an element makes its parent the innermost again. For <a><b/><c/></a> the stack
        // runs a, a b, a, a c, a, empty, so b and c both become children of a.
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        default:
            break;
        }
    }
    // The loop also ends when the reader meets an error, so reaching the end alone proves nothing.
    // Empty text has no root and is refused as well.
    if (reader.hasError() || !haveRoot)
        return false;
    m_root = std::move(root);
    return true;
}

bool XmlDocument::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // parse clears the old tree itself, but it is not reached when the file cannot be opened.
        m_root.reset();
        return false;
    }
    return parse(file.readAll());
}

namespace {

// XML 1.0's Char production: tab, line feed, carriage return and every code point from U+0020
// on, except the surrogates and U+FFFE, U+FFFF. A lone surrogate or a control character in a
// text (a file or an answer may bring one) would leave a file no reader takes.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The text with every character XML cannot carry replaced by U+FFFD; counts the replaced ones.
QString XmlCarriableText(const QString& text, int& replaced)
{
    QString carried;
    carried.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // A valid pair is copied whole and the extra step skips its second half: U+1F600 arrives
        // as D83D DE00 and both units are kept. A high surrogate at the end of the text, or before
        // anything but a low one, falls through to the replacement below.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            carried.append(c).append(text.at(i + 1));
            ++i;
        } else if (c.isSurrogate() || !IsXmlChar(c.unicode())) {
            carried.append(QChar::ReplacementCharacter);
            ++replaced;
        } else {
            carried.append(c);
        }
    }
    return carried;
}

void WriteElement(QXmlStreamWriter& writer, const XmlElement& element)
{
    writer.writeStartElement(element.name());
    for (const auto& [name, value] : element.attributes()) {
        // Counted afresh for each attribute, so the warning gives the number for that attribute
        // alone.
        int replaced = 0;
        writer.writeAttribute(name, XmlCarriableText(value, replaced));
        if (replaced > 0)
            qCWarning(lcXml).noquote() << "attribute" << name << "of element" << element.name() << "held" << replaced
                                       << "characters XML cannot carry; written as U+FFFD";
    }
    for (const auto& child : element.children())
        WriteElement(writer, child);
    writer.writeEndElement();
}

}  // namespace

QByteArray XmlDocument::serialize() const
{
    QByteArray text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1);  // one tab per level
    writer.writeStartDocument();
    // An empty document still yields the declaration, but parse would refuse that text because it
    // has no root.
    if (m_root)
        WriteElement(writer, *m_root);
    writer.writeEndDocument();
    // The writer escapes line breaks inside attribute values, so every raw "\n" is a line end.
    text.replace("\n", "\r\n");
    if (!text.endsWith("\r\n"))
        text.append("\r\n");
    return text;
}

bool XmlDocument::save(const QString& path) const
{
    OutputFile file(path);
    // The program's files hold sign-in keys and live in the private work folder: owner only.
    file.setOwnerOnly();
    if (!file.open())
        return false;
    // The whole text is built in memory first, so a short write shows as a count below its size
    // and returns before the commit.
    const QByteArray text = serialize();
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

XmlElement& XmlDocument::root()
{
    // Asking an empty document for its root creates a nameless element, after which isEmpty is
    // false. Code that only wants to look should use rootOrNull.
    if (!m_root)
        m_root = std::make_unique<XmlElement>();
    return *m_root;
}

XmlElement& XmlDocument::setRoot(const QString& name)
{
    // The former tree is destroyed here, and references into it end with it.
    m_root = std::make_unique<XmlElement>(name);
    return *m_root;
}
