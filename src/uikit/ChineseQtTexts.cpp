#include "uikit/ChineseQtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace uikit {

bool InstallChineseQtTexts()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // The application owns the catalogue for the rest of the run.
    translator->setParent(application);
    return QCoreApplication::installTranslator(translator.release());
}

}  // namespace uikit
