/*
 * Puts Qt's own texts into Chinese by stacking two translators on the application: a small
 * built-in table, then Qt's catalogue. Qt asks the translator installed last first, so the
 * catalogue answers wherever it can and the table only fills in behind it. The application must
 * exist beforehand and owns both.
 */
#include "uikit/ChineseQtTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace uikit {
namespace {

// Texts Qt 6 moved to a context that Qt's Chinese catalogue does not have yet.
class MissingQtTexts final : public QTranslator {
public:
    using QTranslator::QTranslator;
    // A translator without a loaded file counts as empty; the table needs no file, so it must say
    // that it has texts.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> kFileKinds{
            {"Folder", QStringLiteral("文件夹")},     {"File Folder", QStringLiteral("文件夹")},
            {"File", QStringLiteral("文件")},         {"%1 File", QStringLiteral("%1 文件")},
            {"Drive", QStringLiteral("驱动器")},      {"Shortcut", QStringLiteral("快捷方式")},
            {"Alias", QStringLiteral("替身")},        {"Unknown", QStringLiteral("未知")},
        };
        // A text outside the table gives a null string, which tells Qt to go on to the next
        // translator.
        return kFileKinds.value(QByteArray(sourceText));
    }
};

}  // namespace

QLocale ChineseLocale()
{
    return QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
}

bool InstallChineseQtTexts()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    QLocale::setDefault(ChineseLocale());
    auto missing = std::make_unique<MissingQtTexts>();
    missing->setParent(application);
    QCoreApplication::installTranslator(missing.release());
    // A failure from here on leaves the Chinese locale and the table in place.
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // The application owns the catalogue for the rest of the run.
    translator->setParent(application);
    return QCoreApplication::installTranslator(translator.release());
}

}  // namespace uikit
