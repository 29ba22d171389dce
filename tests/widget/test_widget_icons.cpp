// Theme icons of the main window where the platform names no icon theme (the
// offscreen platform here): every tool button still shows its picture.
#include "widget/widget.h"
#include "widget/widget_form.h"

#include "compat/qtcompat.h"

#include <QIcon>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestWidgetIcons : public QObject
{
    Q_OBJECT

private slots:
    void usableThemeIsKept();
    void everyToolButtonShowsItsIcon();
};

// A platform theme that has the probe icon is the user's choice: nothing of it
// is replaced.
void TestWidgetIcons::usableThemeIsKept()
{
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString fallback = QIcon::fallbackThemeName();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("own/16x16")));
    QFile index(dir.filePath(QStringLiteral("own/index.theme")));
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=own\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.filePath(QStringLiteral("own/16x16/document-save.png"))));
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName(QStringLiteral("own"));

    qtcompat::ensureThemeIcons(QStringLiteral("Adwaita"), QStringLiteral("document-save"), QString());
    QCOMPARE(QIcon::themeName(), QStringLiteral("own"));
    QCOMPARE(QIcon::themeSearchPaths(), QStringList{dir.path()});
    QCOMPARE(QIcon::fallbackThemeName(), fallback);

    // Back to what the platform gave, for the window below.
    QIcon::setThemeName(QString());
    QIcon::setThemeSearchPaths(searchPaths);
}

void TestWidgetIcons::everyToolButtonShowsItsIcon()
{
    QVERIFY(!QIcon::hasThemeIcon(QStringLiteral("document-save"))); // the gap being mended
    Widget w;
    const auto &ui = *w.ui;
    const QToolButton *themed[] = {ui.loadBtn,     ui.saveBtn,        ui.refreshBtn,    ui.inputBtn, ui.plotBtn,
                                   ui.setPlotBtn,  ui.setPlotSizeBtn, ui.adjustPlotBtn, ui.savePlotBtn,
                                   ui.copyPlotBtn, ui.calcYOut,       ui.fitBtn,        ui.curveBtn, ui.calcXOut};
    for (const QToolButton *button : themed) {
        const QIcon icon = button->icon();
        QVERIFY2(!icon.isNull(), qPrintable(button->objectName()));
        QVERIFY2(!icon.pixmap(16).isNull(), qPrintable(button->objectName()));
    }
    // The curve button still shows the plot button's picture.
    QCOMPARE(w.ui->curveBtn->icon().cacheKey(), w.ui->plotBtn->icon().cacheKey());
}

QTEST_MAIN(TestWidgetIcons)
#include "test_widget_icons.moc"
