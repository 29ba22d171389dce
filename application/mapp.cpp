/*
 * Picks the locale and translation catalogue for the application object and installs the catalogue
 * when it loads. chooseLocale and chooseCatalogue use no Qt state, so MApp's constructor only
 * feeds them the system locale and the program's folder.
 */
#include "application/mapp.h"

#include <QDebug>
#include <QFileInfo>
#include <QLocale>

namespace kurvixapp {

QString chooseLocale(const std::optional<QString> &language, const QString &systemLocale)
{
    if (language && !language->isEmpty())
        return *language;
    return systemLocale;
}

CatalogueChoice chooseCatalogue(const QString &locale, const QString &folder)
{
    if (locale == QLatin1String("zh_CN"))
        return {folder + QStringLiteral("/translations/Kurvix_zh_CN.qm"), QStringLiteral("locale: ") + locale};
    if (locale == QLatin1String("en"))
        return {folder + QStringLiteral("/translations/Kurvix_en.qm"), QStringLiteral("locale: ") + locale};
    // Any other text, a system name such as "en_US" included, takes the English catalogue with a
    // line saying no locale was chosen.
    return {folder + QStringLiteral("/translations/Kurvix_en.qm"), QStringLiteral("no locale, use default")};
}

} // namespace kurvixapp

MApp::MApp(int &argc, char **argv, const std::optional<QString> &language) : QApplication(argc, argv)
{
    const QString locale = kurvixapp::chooseLocale(language, QLocale::system().name());
    // The folder of the program itself, links resolved: the catalogues lie in
    // its translations/ folder, in the build tree and when installed.
    const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    const auto choice = kurvixapp::chooseCatalogue(locale, folder);
    qDebug().noquote() << choice.debugLine;
    // A failed load is only logged, and the application runs untranslated.
    if (translator.load(choice.path)) {
        qDebug().noquote() << QStringLiteral("load translation file: ") + choice.path;
        installTranslator(&translator);
    } else {
        qDebug().noquote() << QStringLiteral("load translation file failed: ") + choice.path;
    }
}
