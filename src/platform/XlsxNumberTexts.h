#pragma once
// The library writes every number with 16 significant digits, so an amount such as 65.96 lands
// in the sheet as "65.95999999999999": the same double, but a text a user who widens the column
// or copies the cell sees. Once the package is closed, it is written out once more: each value
// of its sheets as the shortest text of the double a reader reads from it, so no reader reads
// another number, and every other member copied as the library stored it.

#include <QByteArray>
#include <QString>

#include <cmath>

class QIODevice;

namespace platform {

struct ZipMember;
class ZipPackageReader;
class ZipPackageWriter;

class XlsxNumberTexts {
public:
    // Notes a number written: only fractions can come out longer than they are.
    void add(double value) { m_fractions = m_fractions || value != std::floor(value); }
    bool empty() const { return !m_fractions; }

    // Writes the closed package at packagePath into out (which must allow seeking back) in one
    // pass: each worksheet inflated, its values shortened and deflated again in pieces of a fixed
    // size, every other member copied as it is stored. False with a reason when the package could
    // not be read or out not written.
    bool writePackage(const QString& packagePath, QIODevice& out, QString& error) const;

    // The sheet XML with every "<v>" number in its shortest plain text (shared-string indices
    // and other integers stay as they are). A chunk may end inside a value: what is not settled
    // yet stays in carry.
    static void rewriteChunk(QByteArray& carry, const char* data, qsizetype size, QByteArray& out);

private:
    static bool writeSheet(const ZipMember& member, const ZipPackageReader& package, ZipPackageWriter& writer, QString& error);

    bool m_fractions = false;
};

}  // namespace platform
