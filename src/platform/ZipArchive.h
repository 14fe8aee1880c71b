#pragma once
// A zip package opened read-only with libzip whose XML members are parsed as they inflate.
// Every byte inflated counts against one budget for the whole package, so a zip bomb ends in
// an error instead of exhausting memory or time.

#include <QString>
#include <functional>

class QXmlStreamReader;
struct zip;

namespace platform {

class ZipArchive {
public:
    explicit ZipArchive(qint64 inflateBudget);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False with a reason when the file is missing or not a zip archive.
    bool open(const QString& path, QString& error);
    // Member names compare without regard to case, as Office packages are read.
    bool contains(const QString& member) const;
    // Inflates the member through an XML reader and calls onToken after every token; onToken
    // returns false to stop (having set error). False when the member is missing, damaged,
    // over the budget or not well-formed XML, or when onToken stopped.
    bool streamXml(const QString& member, const std::function<bool(QXmlStreamReader&)>& onToken, QString& error);

private:
    struct zip* m_zip = nullptr;
    qint64 m_budget;
};

}  // namespace platform
