/*
 * Cuts the service's answer into its parts on demand and compares versions as plain integers.
 * Nothing is parsed or checked at construction; each accessor searches the stored text again and
 * returns an empty string or the whole answer when a separator is absent. The update decisions
 * build on newestVersion() and flag().
 */
#include "shell/UpdateVersionAnswer.h"

#include <limits>
#include <utility>

UpdateVersionAnswer::UpdateVersionAnswer(QString answer)
    : m_answer(std::move(answer))
{
}

QString UpdateVersionAnswer::updateVersionText() const
{
    const qsizetype hash = m_answer.indexOf(QLatin1Char('#'));
    return hash < 0 ? m_answer : m_answer.left(hash);
}

QString UpdateVersionAnswer::sizeText() const
{
    const qsizetype hash = m_answer.indexOf(QLatin1Char('#'));
    return hash < 0 ? m_answer : m_answer.mid(hash + 1);
}

QString UpdateVersionAnswer::newestVersion() const
{
    // An answer without its size is no offer: nothing to measure a download against.
    const qsizetype underscore = m_answer.indexOf(QLatin1Char('_'), 1);
    if (underscore < 0 || !m_answer.contains(QLatin1Char('#')))
        return {};
    return m_answer.mid(1, underscore - 1);
}

QString UpdateVersionAnswer::flag() const
{
    const qsizetype underscore = m_answer.indexOf(QLatin1Char('_'), 1);
    if (underscore < 0 || !m_answer.contains(QLatin1Char('#')))
        return {};
    return m_answer.mid(underscore + 1, 1);
}

QString UpdateVersionAnswer::newestVersionForAbout() const
{
    const QString beforeHash = updateVersionText();
    if (beforeHash.size() <= 3 || !m_answer.contains(QLatin1Char('#')))
        return {};
    return beforeHash.mid(1, beforeHash.size() - 3);
}

bool UpdateVersionAnswer::demandsUpdate(const QString& currentVersion) const
{
    return offersNewerVersion(currentVersion) && flag() == QLatin1String("1");
}

bool UpdateVersionAnswer::offersNewerVersion(const QString& currentVersion) const
{
    const QString newest = newestVersion();
    return !newest.isEmpty() && VersionNumber(newest) > VersionNumber(currentVersion);
}

qint64 UpdateVersionAnswer::VersionNumber(const QString& version)
{
    qint64 number = 0;
    QString digits = version;
    digits.remove(QLatin1Char('.'));
    // Reading stops at the first other character: "2.0.5b1" becomes "205b1" and gives 205.
    for (const QChar c : std::as_const(digits)) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        // A version text long enough to overflow is no real version; cap it instead of wrapping.
        if (number > (std::numeric_limits<qint64>::max() - 9) / 10)
            return std::numeric_limits<qint64>::max();
        number = number * 10 + (c.unicode() - '0');
    }
    return number;
}
