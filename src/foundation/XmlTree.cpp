#include "foundation/XmlTree.h"

#include "foundation/OutputFile.h"
#include "foundation/ProfileIni.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QString XmlElement::attribute(const QString& name) const
{
    for (const auto& [key, value] : m_attributes)
        if (key == name)
            return value;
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

XmlElement& XmlElement::appendChild(const QString& name)
{
    return m_children.emplace_back(name);
}

void XmlElement::removeChildren(const QString& name)
{
    std::erase_if(m_children, [&](const XmlElement& child) { return child.m_name == name; });
}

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
                if (static_cast<int>(open.size()) >= kMaxDepth)
                    return false;
                element = &open.back()->appendChild(reader.name().toString());
            }
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                element->setAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !haveRoot)
        return false;
    m_root = std::move(root);
    return true;
}

bool XmlDocument::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_root.reset();
        return false;
    }
    return parse(file.readAll());
}

namespace {

void WriteElement(QXmlStreamWriter& writer, const XmlElement& element)
{
    writer.writeStartElement(element.name());
    for (const auto& [name, value] : element.attributes())
        writer.writeAttribute(name, value);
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
    const QByteArray text = serialize();
    if (file.write(text) != text.size())
        return false;
    return file.commit();
}

XmlElement& XmlDocument::root()
{
    if (!m_root)
        m_root = std::make_unique<XmlElement>();
    return *m_root;
}

XmlElement& XmlDocument::setRoot(const QString& name)
{
    m_root = std::make_unique<XmlElement>(name);
    return *m_root;
}
