// Which locale and which catalogue the program takes.
#include "application/mapp.h"

#include <QTest>

// Registers std::optional<QString> as a metatype so that a QTest data column can hold it and
// QFETCH can read it back; an empty optional stands for a missing option and "" for an empty one.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void locale_data();
    void locale();
    void catalogue_data();
    void catalogue();
};

void TestCatalogue::locale_data()
{
    QTest::addColumn<std::optional<QString>>("language");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QString>("expected");
    // A non-empty language option wins over the system locale; the next two rows show that a
    // missing option and an empty one both fall back to the system locale.
    QTest::newRow("option wins") << std::optional<QString>("en") << "zh_CN" << "en";
    QTest::newRow("no option: system") << std::optional<QString>() << "zh_CN" << "zh_CN";
    QTest::newRow("empty option: system") << std::optional<QString>("") << "en_US" << "en_US";
}

void TestCatalogue::locale()
{
    QFETCH(std::optional<QString>, language);
    QFETCH(QString, system);
    QFETCH(QString, expected);
    QCOMPARE(kurvixapp::chooseLocale(language, system), expected);
}

void TestCatalogue::catalogue_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    // Only the exact names "zh_CN" and "en" pick their own catalogue and report "locale: X". Every
    // other name falls back to Kurvix_en.qm with the default line: a region variant like en_US,
    // another Chinese region, a name differing only in case, or "C".
    QTest::newRow("zh_CN") << "zh_CN" << "Kurvix_zh_CN.qm" << "locale: zh_CN";
    QTest::newRow("en") << "en" << "Kurvix_en.qm" << "locale: en";
    QTest::newRow("en_US") << "en_US" << "Kurvix_en.qm" << "no locale, use default";
    QTest::newRow("zh_TW") << "zh_TW" << "Kurvix_en.qm" << "no locale, use default";
    QTest::newRow("zh_cn") << "zh_cn" << "Kurvix_en.qm" << "no locale, use default";
    QTest::newRow("ZH_CN") << "ZH_CN" << "Kurvix_en.qm" << "no locale, use default";
    QTest::newRow("C") << "C" << "Kurvix_en.qm" << "no locale, use default";
}

void TestCatalogue::catalogue()
{
    QFETCH(QString, locale);
    QFETCH(QString, file);
    QFETCH(QString, line);
    // The catalogue path is the given folder plus "/translations/" plus the file name; for example
    // "/opt/kurvix/bin" and "en" give "/opt/kurvix/bin/translations/Kurvix_en.qm".
    const auto choice = kurvixapp::chooseCatalogue(locale, "/opt/kurvix/bin");
    QCOMPARE(choice.path, "/opt/kurvix/bin/translations/" + file);
    QCOMPARE(choice.debugLine, line);
}

QTEST_APPLESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
