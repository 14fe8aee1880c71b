#include "foundation/SafeBaseName.h"

#include <QList>

namespace {

bool IsUnsafeCharacter(char32_t c)
{
    // Control characters, and the bidirectional overrides that make a shown name lie about its
    // extension.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// The longest prefix of the text that fits the byte budget, never splitting a character.
QString FitUtf8(const QString& text, int budget)
{
    QString fitted;
    int used = 0;
    for (char32_t c : text.toUcs4()) {
        const int size = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (used + size > budget)
            break;
        used += size;
        fitted.append(QString::fromUcs4(&c, 1));
    }
    return fitted;
}

}  // namespace

QString SafeBaseName(const QString& name, const QString& fallback, int maxUtf8Bytes)
{
    QString cleaned;
    for (char32_t c : name.toUcs4()) {
        if (IsUnsafeCharacter(c))
            continue;
        if (c == U'/' || c == U'\\')
            c = U'_';
        if (c == U'.' && cleaned.endsWith(QLatin1Char('.')))
            continue;  // runs of dots collapse, so ".." never survives
        cleaned.append(QString::fromUcs4(&c, 1));
    }
    cleaned = cleaned.trimmed();
    while (cleaned.startsWith(QLatin1Char('.')))
        cleaned.remove(0, 1);
    while (cleaned.endsWith(QLatin1Char('.')) || cleaned.endsWith(QLatin1Char(' ')))
        cleaned.chop(1);
    if (cleaned.isEmpty())
        return fallback;
    if (cleaned.toUtf8().size() <= maxUtf8Bytes)
        return cleaned;

    // Too long: shorten the stem and keep a short extension.
    const qsizetype dot = cleaned.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && cleaned.size() - dot <= 16 ? cleaned.mid(dot) : QString();
    const int extensionBytes = static_cast<int>(extension.toUtf8().size());
    const QString stem = cleaned.left(cleaned.size() - extension.size());
    QString shortened = FitUtf8(stem, maxUtf8Bytes - extensionBytes).trimmed();
    while (shortened.endsWith(QLatin1Char('.')))
        shortened.chop(1);
    return shortened.isEmpty() ? FitUtf8(cleaned, maxUtf8Bytes) : shortened + extension;
}
