#pragma once
// A zip package opened read-only with libzip whose XML members are parsed as they inflate.
// Every byte inflated counts against one budget for the whole package, so a zip bomb ends in
// an error instead of exhausting memory or time. No token of an XML member may span more than
// kTokenBytes (an XML reader holds a token whole until it ends), and the stop is heard between
// pieces of every member, not only between tokens.

#include <QByteArray>
#include <QString>
#include <functional>
#include <stop_token>

class QXmlStreamReader;
struct zip;

namespace platform {

class PlainXmlReader;

class ZipArchive {
public:
    // stop, once requested, ends any read at its next piece with an error.
    explicit ZipArchive(qint64 inflateBudget, std::stop_token stop = {});
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False with a reason when the file is missing or not a zip archive.
    bool open(const QString& path, QString& error);
    // The same for the file open at fd, which stays the caller's (a copy of it is read).
    bool openDescriptor(int fd, QString& error);
    // Member names compare without regard to case, as Office packages are read.
    bool contains(const QString& member) const;
    // Inflates every member to its end, each checked against its CRC; false with a reason naming
    // the first member that is damaged, cannot be read (encrypted, unknown method) or goes
    // over the budget. onMember, when given, is handed each member's bytes once they passed
    // their CRC and returns false (having set error) to stop.
    using MemberCheck = std::function<bool(const QString& member, const QByteArray& bytes, QString& error)>;
    bool readEveryMember(QString& error, const MemberCheck& onMember = {});
    // Inflates the member through an XML reader and calls onToken after every token; onToken
    // returns false to stop (having set error). False when the member is missing, damaged,
    // over the budget or not well-formed XML, or when onToken stopped.
    bool streamXml(const QString& member, const std::function<bool(QXmlStreamReader&)>& onToken, QString& error);
    // The same result through the quick PlainXmlReader when the member is plain XML of at most
    // kPlainBytes and onPlain takes every token; otherwise reset() runs and the member is read
    // again through streamXml with onToken, which then decides and words any error.
    bool readXml(const QString& member, const std::function<bool(PlainXmlReader&)>& onPlain,
                 const std::function<bool(QXmlStreamReader&)>& onToken, const std::function<void()>& reset, QString& error);

    static constexpr qint64 kPlainBytes = 64LL * 1024 * 1024;
    // The most bytes one token of a member may span: a cell holds at most 32,767 characters (at
    // most 128 KB of UTF-8), so a longer text, name or run of blanks is no workbook's.
    static constexpr qint64 kTokenBytes = 4LL * 1024 * 1024;

    // Whether a read stopped because the members inflated past the budget, or a token of one
    // spanned more than kTokenBytes.
    bool overBudget() const { return m_budget < 0 || m_tokenTooLong; }
    // Whether a read stopped at a token longer than kTokenBytes.
    bool tokenTooLong() const { return m_tokenTooLong; }
    // The sizes the archive states for its members once inflated, added up.
    qint64 statedInflatedBytes() const;

private:
    static QString OpenError(int code);
    // Counts a piece inflated; false with error when the budget is spent or the stop requested.
    bool takePiece(qint64 bytes, QString& error);
    struct zip* m_zip = nullptr;
    qint64 m_budget;
    std::stop_token m_stop;
    bool m_tokenTooLong = false;
};

}  // namespace platform
