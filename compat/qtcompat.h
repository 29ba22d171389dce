#pragma once
// Small stand-ins for Qt APIs newer than the Qt the program is built with, and
// for platform gaps that Qt leaves open (theme icons without an icon theme).
// Each block is self-contained and calls the real API where it exists.

#include <QtGlobal>

// ---- Application colour scheme (QStyleHints::setColorScheme, Qt 6.8) --------
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyle>
#include <QStyleHints>

namespace qtcompat {

enum class ColorScheme { Light, Dark };

// Light or dark colours for every window of the application. Before Qt 6.8
// this sets a light (the style's standard) or a dark application palette.
inline void setColorScheme(ColorScheme scheme)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QGuiApplication::styleHints()->setColorScheme(scheme == ColorScheme::Dark ? Qt::ColorScheme::Dark
                                                                              : Qt::ColorScheme::Light);
#else
    if (scheme == ColorScheme::Light) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor text(230, 230, 230);
    const QColor disabledText(127, 127, 127);
    const QColor highlight(42, 130, 218);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::ToolTipBase, base);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, disabledText);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, highlight);
    dark.setColor(QPalette::Highlight, highlight);
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
    dark.setColor(QPalette::Mid, QColor(44, 44, 44));
    dark.setColor(QPalette::Dark, QColor(25, 25, 25));
    dark.setColor(QPalette::Shadow, Qt::black);
    dark.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    dark.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    dark.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    QApplication::setPalette(dark);
#endif
}

} // namespace qtcompat

// ---- Theme icons where the desktop names no icon theme ----------------------
#include <QIcon>
#include <QStandardPaths>
#include <QStringList>

namespace qtcompat {

// Freedesktop icon names resolve only through an icon theme, and the offscreen
// platform, a bare X session or a minimal window manager name none (or one that
// is not installed), so theme icons come out empty there. Where the platform's
// theme lacks `probeIcon`, `fallbackTheme` from the system's icon folders
// serves the names, as the theme itself when the platform names none.
// `looseIconDir` (a resource folder, say) holds plain <name>.svg files for
// names that even the fallback lacks; it is searched under any theme.
// Call before the first theme icon is made.
inline void ensureThemeIcons(const QString &fallbackTheme, const QString &probeIcon, const QString &looseIconDir)
{
    QStringList loose = QIcon::fallbackSearchPaths();
    if (!looseIconDir.isEmpty() && !loose.contains(looseIconDir)) {
        loose.append(looseIconDir);
        QIcon::setFallbackSearchPaths(loose);
    }
    if (QIcon::hasThemeIcon(probeIcon))
        return;

    QStringList paths = QIcon::themeSearchPaths();
    const QStringList systemDirs = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const QString &dir : systemDirs)
        if (!paths.contains(dir))
            paths.append(dir);
    QIcon::setFallbackThemeName(fallbackTheme);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(fallbackTheme);
    // Setting the paths also drops the themes read so far (the probe's among
    // them), which would keep looking without the fallback.
    QIcon::setThemeSearchPaths(paths);
}

} // namespace qtcompat
