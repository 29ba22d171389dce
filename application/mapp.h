#pragma once
// The application object: a QApplication that loads and installs the
// translation catalogue of the chosen locale.

#include <QApplication>
#include <QString>
#include <QTranslator>

#include <optional>

namespace kurvixapp {

// `language` when it is a non-empty text, else the system locale's name.
QString chooseLocale(const std::optional<QString> &language, const QString &systemLocale);

struct CatalogueChoice
{
    QString path;      // the catalogue file
    QString debugLine; // "locale: zh_CN" or "no locale, use default"
};
// "zh_CN" takes the Simplified Chinese catalogue, everything else the English
// one; only the exact texts "zh_CN" and "en" count as chosen locales.
CatalogueChoice chooseCatalogue(const QString &locale, const QString &folder);

} // namespace kurvixapp

class MApp : public QApplication
{
public:
    // `argc` must outlive the application object (QApplication keeps it).
    MApp(int &argc, char **argv, const std::optional<QString> &language = std::nullopt);

    // Installed when its catalogue loaded; kept for the whole run either way.
    QTranslator translator;
};
