#pragma once
// The library writes every number with 16 significant digits, so an amount such as 65.96 lands
// in the sheet as "65.95999999999999": the same double, but a text a user who widens the column
// or copies the cell sees. Once the package is closed, each value of its sheets is written again
// as the shortest text of the double a reader reads from it, so no reader reads another number.

#include <QByteArray>
#include <QString>

#include <cmath>

namespace platform {

class XlsxNumberTexts {
public:
    // Notes a number written: only fractions can come out longer than they are.
    void add(double value) { m_fractions = m_fractions || value != std::floor(value); }
    bool empty() const { return !m_fractions; }

    // Rewrites the worksheets of the closed package at path, each through a file of the
    // folder given; false with a reason when the package could not be read or written again.
    bool rewrite(const QString& packagePath, const QString& workFolder, QString& error) const;

    // The sheet XML with every "<v>" number in its shortest plain text (shared-string indices
    // and other integers stay as they are). A chunk may end inside a value: what is not settled
    // yet stays in carry.
    static void rewriteChunk(QByteArray& carry, const char* data, qsizetype size, QByteArray& out);

private:
    bool m_fractions = false;
};

}  // namespace platform
