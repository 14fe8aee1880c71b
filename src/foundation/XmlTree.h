#pragma once
// A small element tree for the program's own XML files: every value lives in attributes, whose
// order is kept from reading to writing (the files are compared and edited by hand). Text
// content and comments are not kept.

#include <QString>

#include <memory>
#include <utility>
#include <vector>

class XmlElement {
public:
    explicit XmlElement(QString name = QString()) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }

    // Value of the attribute; empty when missing.
    QString attribute(const QString& name) const;
    // Decimal value of the attribute as the C library's atoi reads it (0 when missing or no number).
    int intAttribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;
    // Replaces the value in place, or appends the attribute when it is new.
    void setAttribute(const QString& name, const QString& value);
    void setAttribute(const QString& name, int value);
    const std::vector<std::pair<QString, QString>>& attributes() const { return m_attributes; }

    // The first child of the name at or after index `from`; null when none.
    XmlElement* child(const QString& name, std::size_t from = 0);
    const XmlElement* child(const QString& name, std::size_t from = 0) const;
    // Index of the first child of the name at or after `from`; children().size() when none.
    std::size_t childIndex(const QString& name, std::size_t from = 0) const;
    // Children of the name, in document order.
    std::vector<XmlElement*> children(const QString& name);
    std::vector<const XmlElement*> children(const QString& name) const;
    const std::vector<XmlElement>& children() const { return m_children; }
    std::vector<XmlElement>& children() { return m_children; }

    XmlElement& appendChild(const QString& name);
    void removeChildren(const QString& name);

private:
    QString m_name;
    std::vector<std::pair<QString, QString>> m_attributes;
    std::vector<XmlElement> m_children;
};

// A document of one root element.
class XmlDocument {
public:
    // Deeper nesting than this is refused as malformed (the program's files have four levels).
    static constexpr int kMaxDepth = 64;

    // Parses the text; false (and an empty document) when it is not well-formed XML.
    bool parse(const QByteArray& text);
    // Loads the file; false when it is missing or malformed.
    bool load(const QString& path);
    // The document as UTF-8 with the declaration; every line ends with CR LF. A character XML
    // cannot carry (a lone surrogate, a control character other than tab and line ends, U+FFFE,
    // U+FFFF) is written as U+FFFD, and a warning names its attribute, so what is written always
    // reads back as written. Names must be XML names (the reader's or the program's own).
    QByteArray serialize() const;
    // Writes the document as OutputFile writes a file, readable by its owner alone: a failed
    // write leaves the old file whole, a link at path is replaced, never followed.
    bool save(const QString& path) const;

    bool isEmpty() const { return !m_root; }
    XmlElement& root();
    const XmlElement* rootOrNull() const { return m_root.get(); }
    // Starts a new document with this root element.
    XmlElement& setRoot(const QString& name);

private:
    std::unique_ptr<XmlElement> m_root;
};
