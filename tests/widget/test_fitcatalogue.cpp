// Every text of the fit front end has a finished English translation in the
// catalogue source.

#include <QFile>
#include <QTest>
#include <QXmlStreamReader>

#include <map>

// Loads the English catalogue once, then checks each listed source text against what was read.
class TestFitCatalogue : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the rows, filling m_widget from the catalogue file.
    void initTestCase();
    void english_data();
    void english();

private:
    // source text -> (translation, finished) for context "Widget"
    std::map<QString, std::pair<QString, bool>> m_widget;
};

void TestFitCatalogue::initTestCase()
{
    // The build-supplied directory macro must expand to a string literal so it can join the path
    // by literal concatenation.
    QFile file(QStringLiteral(KURVIX_SOURCE_DIR "/translations/Kurvix_en.ts"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    // This relies on the catalogue order of a context's name first, then each message's source
    // before its translation. Only start elements are looked at.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation") && context == QLatin1String("Widget")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            // A translation with no type attribute counts as finished. Any type value, such as
            // unfinished, marks it as not finished.
            const bool finished = type.isEmpty();
            // If the same source appears twice in Widget, the later entry replaces the earlier
            // one.
            m_widget[source] = {xml.readElementText(), finished};
        }
    }
    // A malformed catalogue fails the whole test case, not just one row.
    QVERIFY(!xml.hasError());
}

// Each row is named by the source text itself. Two of the texts carry a %s placeholder.
void TestFitCatalogue::english_data()
{
    QTest::addColumn<QString>("source");
    for (const char *text :
         {"输入错误", "请先输入X轴和Y轴数据", "X轴和Y轴数据长度不一致", "截距必须输入数字", "截距必须大于0",
          "自变量必须大于0", "因变量必须大于0", "请先输入自定义函数", "初始化错误", "初始化失败，请检查输入数据\n\n%s",
          "拟合错误", "拟合失败，请检查输入数据\n\n%s", "请先进行拟合", "请输入有效的数字", "解不存在"})
        QTest::newRow(text) << QString::fromUtf8(text);
}

// A source must be present and finished, with a non-empty ASCII-only English text. That text must
// keep %s exactly when the source has it, so the formatted message still receives its argument.
void TestFitCatalogue::english()
{
    QFETCH(QString, source);
    const auto found = m_widget.find(source);
    QVERIFY2(found != m_widget.end(), qPrintable(source));
    QVERIFY(found->second.second);
    const QString &english = found->second.first;
    QVERIFY(!english.isEmpty());
    for (QChar c : english)
        QVERIFY2(c.unicode() < 0x80, qPrintable(english));
    QCOMPARE(english.contains(QStringLiteral("%s")), source.contains(QStringLiteral("%s")));
}

QTEST_APPLESS_MAIN(TestFitCatalogue)
#include "test_fitcatalogue.moc"
