#pragma once
// A zip package rewritten in place through libzip: chosen members replaced by bytes a stream
// hands over (deflated as they come, never held whole), every other member copied as it is
// stored. libzip writes the new package into a file beside the old one and renames it over it,
// so the package's folder must take writes anywhere in a file: a private temporary folder.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct zip;

namespace platform {

class ZipPackageRewriter {
public:
    // The bytes of a replaced member, from its first on each time start() was called: read()
    // puts at most size bytes into data and gives how many, 0 at their end, or -1 with a reason.
    struct Stream {
        std::function<bool(QString& error)> start;
        std::function<qint64(char* data, qint64 size, QString& error)> read;
    };

    ZipPackageRewriter();
    ~ZipPackageRewriter();
    ZipPackageRewriter(const ZipPackageRewriter&) = delete;
    ZipPackageRewriter& operator=(const ZipPackageRewriter&) = delete;

    // False with a reason when the file is missing or not a zip package.
    bool open(const QString& path, QString& error);
    // The members' names as the package stores them, in its order.
    std::vector<QByteArray> names() const;
    // The member's bytes, inflated and checked against their CRC; false with a reason when the
    // member is damaged, cannot be read or inflates to more than limit bytes.
    bool read(qsizetype index, qint64 limit, QByteArray& out, QString& error);
    // The member is to hold the size bytes stream gives, deflated at level (1 fastest to 9),
    // dated as before. The stream is read while commit() writes the package.
    bool replace(qsizetype index, quint64 size, int level, Stream stream, QString& error);
    // Writes the package over its file; false with the reason of the first failure, a stream's
    // own or the file system's. The package is closed either way.
    bool commit(QString& error);

private:
    struct Source;

    struct zip* m_zip = nullptr;
    QString m_path;
    // The first failure a stream reported while the package was written.
    std::shared_ptr<QString> m_streamError = std::make_shared<QString>();
};

}  // namespace platform
