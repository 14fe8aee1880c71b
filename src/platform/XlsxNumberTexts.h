#pragma once
// The library writes every number with 16 significant digits, so an amount such as 65.96 lands
// in the sheet as "65.95999999999999": the same double, but a text a user who widens the column
// or copies the cell sees. This keeps, for every number written whose 16-digit text is longer
// than its shortest exact text, which text it meant, and once the package is closed writes the
// sheets' values again in their shortest form.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace platform {

class XlsxNumberTexts {
public:
    // Notes the number written; cheap when its 16-digit text is already the shortest.
    void add(double value);
    bool empty() const { return m_shortest.isEmpty(); }

    // Rewrites the worksheets of the closed package at path, each through a file of the
    // folder given; false with a reason when the package could not be read or written again.
    bool rewrite(const QString& packagePath, const QString& workFolder, QString& error) const;

    // The sheet XML with every noted "<v>" text replaced; the parts that decide it are public
    // for tests. A chunk may end inside a value: what is not settled yet stays in carry.
    void rewriteChunk(QByteArray& carry, const char* data, qsizetype size, QByteArray& out) const;

private:
    // The library's text → the shortest text; an empty value when two numbers met on one text.
    QHash<QByteArray, QByteArray> m_shortest;
};

}  // namespace platform
