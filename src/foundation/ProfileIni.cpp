/*
 * Keeps the whole file as decoded text and scans it from the top at each lookup, so a later load
 * or parse replaces everything. A failed load empties the text, which makes each lookup return its
 * fallback.
 */
#include "foundation/ProfileIni.h"

#include <QFile>
#include <QStringConverter>

#include <climits>
#include <cstdlib>

bool ProfileIni::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_text.clear();
        return false;
    }
    parse(file.readAll());
    return true;
}

void ProfileIni::parse(const QByteArray& bytes)
{
    // Files written on Windows may be UTF-16 with a byte-order mark; otherwise UTF-8.
    if (auto encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        m_text = decoder.decode(bytes);
    } else {
        m_text = QString::fromUtf8(bytes);
    }
    // A mark left in front would keep the first line from starting with a bracket and hide its
    // section.
    if (m_text.startsWith(QChar(0xFEFF)))
        m_text.remove(0, 1);
}

QString ProfileIni::value(const QString& section, const QString& key, const QString& fallback) const
{
    bool inSection = false;
    const auto lines = QStringView(m_text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Text after the closing bracket is ignored; without one, the rest of the line is the
            // name.
            const QStringView name = close > 0 ? line.mid(1, close - 1).trimmed() : line.mid(1).trimmed();
            if (inSection)
                return fallback;  // the first matching section is the only one read
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QStringView text = line.mid(equals + 1).trimmed();
        // The length check keeps a lone quote, being both first and last character, as the value;
        // blanks inside a pair stay.
        if (text.size() >= 2 && (text.front() == QLatin1Char('"') || text.front() == QLatin1Char('\'')) && text.back() == text.front())
            text = text.mid(1, text.size() - 2);
        return text.left(259).toString();
    }
    return fallback;
}

int ProfileIni::LeadingInt(const QString& text)
{
    const QByteArray latin = text.toLatin1();
    // Parsing stops at the first non-digit, so "12abc" gives 12; strtoll saturates on overflow, so
    // the clamps below still hold.
    const long long value = std::strtoll(latin.constData(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}
