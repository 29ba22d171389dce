// The texts of the main window's form: what retranslateUi translates, in
// which order, and what the two catalogues make of it.
#include "mainpanel/mainpanel.h"

#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>

namespace {

// retranslateUi's translations in order: object, what is set (window title,
// tooltip, text, combo item N, tab title), source text.
struct Shown
{
    // The objectName that findChild looks up, or "Widget", which shown() reads from the top-level
    // widget itself.
    const char *object;
    // One of "windowTitle", "toolTip", "text", "tab" or "itemN"; shown() picks how to read the
    // value from this, and initTestCase counts rows by it.
    const char *property;
    const char *source;
};

// The row order is the order of the lookups: retranslateCallsInOrder and setupUiTranslatesOnce
// compare the recorded sources with this table entry by entry. Adding, moving or dropping a form
// text needs a matching row here and new counts in initTestCase.
const Shown kTexts[] = {
    {"Widget", "windowTitle", "Widget"},
    {"label", "text", "根据散点数据拟合函数曲线"},
    {"themeBtn", "toolTip", "更改界面主题风格"},
    {"themeBtn", "text", "主题"},
    {"aboutBtn", "toolTip", "关于本软件..."},
    {"aboutBtn", "text", "关于..."},
    {"loadBtn", "toolTip", "从文件加载数据"},
    {"loadBtn", "text", "加载"},
    {"saveBtn", "toolTip", "保存数据到文件"},
    {"saveBtn", "text", "保存"},
    {"refreshBtn", "toolTip", "刷新表格并初始化X轴和Y轴数据"},
    {"refreshBtn", "text", "刷新"},
    {"label_16", "text", "X轴数据(列)"},
    {"xDataBox", "toolTip", "选择作为X轴数据输入的列"},
    {"label_17", "text", "Y轴数据(列)"},
    {"yDataBox", "toolTip", "选择作为Y轴数据输入的列"},
    {"inputLabel", "toolTip", "输入单元格坐标"},
    {"inputEdit", "toolTip", "输入框"},
    {"inputBtn", "toolTip", "展开输入框"},
    {"inputBtn", "text", "展开"},
    {"tabIn", "tab", "输入"},
    {"label_5", "text", "X轴"},
    {"xLabelCheck", "text", "显示轴标题"},
    {"xLabelIn", "toolTip", "输入X轴标题"},
    {"label_11", "text", "小数位数"},
    {"decimalXBox", "toolTip", "X轴数据及绘图坐标数字显示的小数位数"},
    {"scientificXCheck", "toolTip", "X轴数据及绘图坐标是否采用科学计数法"},
    {"scientificXCheck", "text", "科学记数法"},
    {"label_6", "text", "Y轴"},
    {"yLabelCheck", "text", "显示轴标题"},
    {"yLabelIn", "toolTip", "输入Y轴标题"},
    {"label_12", "text", "小数位数"},
    {"decimalYBox", "toolTip", "Y轴数据及绘图坐标数字显示的小数位数"},
    {"scientificYCheck", "toolTip", "Y轴数据及绘图坐标是否采用科学计数法"},
    {"scientificYCheck", "text", "科学记数法"},
    {"titleDisplayCheck", "toolTip", "是否在绘图中显示标题"},
    {"titleDisplayCheck", "text", "显示图表标题"},
    {"titleIn", "toolTip", "输入图表标题"},
    {"legendShowCheck", "toolTip", "是否显示图例标签"},
    {"legendShowCheck", "text", "显示图例"},
    {"plotBtn", "toolTip", "刷新绘图显示"},
    {"plotBtn", "text", "刷新"},
    {"setPlotBtn", "toolTip", "设置绘图参数"},
    {"setPlotBtn", "text", "设置绘图"},
    {"setPlotSizeBtn", "toolTip", "设置绘图区域大小"},
    {"setPlotSizeBtn", "text", "设置大小"},
    {"adjustPlotBtn", "toolTip", "自适应绘图区域大小"},
    {"adjustPlotBtn", "text", "自适应大小"},
    {"savePlotBtn", "toolTip", "保存图片"},
    {"savePlotBtn", "text", "保存"},
    {"copyPlotBtn", "toolTip", "复制图片到剪贴板"},
    {"copyPlotBtn", "text", "复制"},
    {"tabPlot", "tab", "绘图"},
    {"label_7", "text", "方法"},
    {"comboBox", "item0", "多项式"},
    {"comboBox", "item1", "指数"},
    {"comboBox", "item2", "指数"},
    {"comboBox", "item3", "对数"},
    {"comboBox", "item4", "乘幂"},
    {"comboBox", "item5", "自定义"},
    {"comboBox", "toolTip", "选择拟合的函数类型"},
    {"funcInput", "toolTip", "自定义表达式，支持简单函数"},
    {"label_8", "text", "多项式次数"},
    {"numberSpin", "toolTip", "输入多项式函数的次数，最小次数为1"},
    {"interceptCheck", "toolTip", "设置截距"},
    {"interceptCheck", "text", "设置截距"},
    {"interceptIn", "toolTip", "输入截距数值"},
    {"label_9", "text", "X点"},
    {"xIn", "toolTip", "给定X值"},
    {"calcYOut", "toolTip", "根据给定的X值计算Y值"},
    {"calcYOut", "text", "计算Y值"},
    {"yOut", "toolTip", "根据给定的X值计算Y值结果"},
    {"label_4", "text", "小数位数"},
    {"decimalOutBox", "toolTip", "输出系数的小数位数"},
    {"scientificOutCheck", "toolTip", "输出系数是否采用科学计数法"},
    {"scientificOutCheck", "text", "科学记数法"},
    {"fitBtn", "toolTip", "根据输入散点数据计算拟合曲线的系数"},
    {"fitBtn", "text", "计算系数"},
    {"refineCB", "toolTip", "是否对拟合曲线进行细化"},
    {"refineCB", "text", "曲线细化"},
    {"refineSP", "toolTip", "细化等级n：曲线经过10^n个均匀分布的点绘制（点数多于数据点数时）"},
    {"curveBtn", "toolTip", "更新绘图显示并添加拟合的函数曲线"},
    {"curveBtn", "text", "更新曲线"},
    {"label_10", "text", "Y点"},
    {"yIn", "toolTip", "给定Y值"},
    {"calcXOut", "toolTip", "根据给定的Y值计算X值"},
    {"calcXOut", "text", "计算X值"},
    {"xOut", "toolTip", "根据给定的Y值计算X值结果"},
    {"taOut", "tab", "输出"},
};

struct Call
{
    QByteArray context;
    QString source;
    // True when translate got a null disambiguation pointer, which retranslateCallsInOrder
    // requires for every lookup.
    bool disambiguationNull;
    // The plural count passed to translate; the form's lookups pass -1.
    int n;
};

// Records every lookup; answers with a marked source text, or with what the
// wrapped catalogue answers.
class RecordingTranslator : public QTranslator
{
public:
    explicit RecordingTranslator(const QTranslator *catalogue = nullptr) : m_catalogue(catalogue) {}

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        // The call is recorded before any forwarding, so a lookup is listed even when the wrapped
        // catalogue has no entry for it.
        calls.append({QByteArray(context), QString::fromUtf8(sourceText), disambiguation == nullptr, n});
        if (m_catalogue)
            return m_catalogue->translate(context, sourceText, disambiguation, n);
        // Without a catalogue, "主题" comes back as "tr:主题", so a test can tell a text that was
        // looked up from one that was set directly.
        return QStringLiteral("tr:") + QString::fromUtf8(sourceText);
    }
    // A QTranslator with nothing loaded reports itself empty; this override makes the recorder
    // count as a translator with messages.
    bool isEmpty() const override { return false; }

    // Only the lookups of context "Widget", the form's context; lookups from other contexts made
    // while widgets are built are dropped.
    QList<Call> widgetCalls() const
    {
        QList<Call> result;
        for (const Call &call : calls)
            if (call.context == "Widget")
                result << call;
        return result;
    }

    // Mutable because the translate override is const. Tests clear it right after installing,
    // since installing already triggers lookups.
    mutable QList<Call> calls;

private:
    // Not owned. It must outlive the recorder; nullptr selects the "tr:" marking mode.
    const QTranslator *m_catalogue;
};

// Installs a translator for one scope.
class Installed
{
public:
    explicit Installed(QTranslator *translator) : m_translator(translator)
    {
        // QCoreApplication searches the most recently installed translator first, so while
        // installed this one answers before any other.
        QVERIFY(QCoreApplication::installTranslator(translator));
    }
    // Removal at scope end keeps a test's translator out of later tests. Each test declares its
    // translator before this guard, so the guard is destroyed first and the application never
    // keeps a pointer to a destroyed translator.
    ~Installed() { QCoreApplication::removeTranslator(m_translator); }
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;

private:
    QTranslator *m_translator;
};

// Reads back what the form shows for one table row, so it can be compared with a source or a
// translation.
QString shown(QWidget &top, const Ui_Widget &ui, const Shown &row)
{
    const QString object = QString::fromLatin1(row.object);
    const QByteArray property(row.property);
    if (object == QLatin1String("Widget"))
        return top.windowTitle();
    QObject *target = top.findChild<QObject *>(object);
    // A marker text instead of a crash: the comparison then fails with a message naming the
    // object.
    if (!target)
        return QStringLiteral("<no object %1>").arg(object);
    // Tab rows name the page widget; its index in ui.tabWidget gives the tab text.
    if (property == "tab")
        return ui.tabWidget->tabText(ui.tabWidget->indexOf(qobject_cast<QWidget *>(target)));
    // "item3" becomes index 3 through mid(4).
    if (property.startsWith("item"))
        return qobject_cast<QComboBox *>(target)->itemText(property.mid(4).toInt());
    // "text" and "toolTip" are read as Qt properties by name.
    return target->property(property.constData()).toString();
}

// An English text: not empty and without CJK characters or full-width forms.
bool isEnglish(const QString &text)
{
    // Whitespace-only text counts as not English. The empty value catalogueMessages gives an
    // unfinished translation therefore fails the English check.
    if (text.trimmed().isEmpty())
        return false;
    // 0x2E80–0x9FFF covers the CJK radicals, punctuation, kana and ideographs; 0xFF00–0xFFEF
    // covers the full-width and half-width forms.
    for (const QChar ch : text)
        if ((ch.unicode() >= 0x2E80 && ch.unicode() <= 0x9FFF)
            || (ch.unicode() >= 0xFF00 && ch.unicode() <= 0xFFEF))
            return false;
    return true;
}

// All 89 sources in table order, with duplicates kept, as the recorded lookup sequence is compared
// against it.
QStringList expectedSources()
{
    QStringList sources;
    for (const Shown &row : kTexts)
        sources << QString::fromUtf8(row.source);
    return sources;
}

// The live (not vanished or obsolete) messages of one context of a .ts file,
// source text -> translation, with "unfinished" translations given as empty.
QHash<QString, QString> catalogueMessages(const QString &path, const QString &context)
{
    QHash<QString, QString> messages;
    QFile file(path);
    // A file that cannot be opened gives an empty hash, which bothCataloguesListEveryText rejects.
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString currentContext, source, translation;
    bool live = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            // A context's name element precedes its messages, so every following message is filed
            // under this name.
            if (xml.name() == QLatin1String("name"))
                currentContext = xml.readElementText();
            else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation")) {
                // A missing type attribute yields an empty string, which counts as live and
                // finished.
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                live = type != QLatin1String("vanished") && type != QLatin1String("obsolete");
                translation = type == QLatin1String("unfinished") ? QString() : xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            // A later message with the same source in the same context replaces the earlier one.
            if (currentContext == context && live)
                messages.insert(source, translation);
            // Resetting at each message end makes every message live by default, even one without
            // a translation element.
            live = true;
        }
    }
    return messages;
}

} // namespace

class TestMainFormTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsWithoutCatalogue();
    void retranslateCallsInOrder();
    void setupUiTranslatesOnce();
    void sharedSourceTexts();
    void englishCatalogue();
    void chineseCatalogue();
    void bothCataloguesListEveryText_data();
    void bothCataloguesListEveryText();
};

void TestMainFormTexts::initTestCase()
{
    registerResourceBundle();
    // The table must stay at 89 rows, the number of lookups retranslateUi makes.
    QCOMPARE(std::size(kTexts), std::size_t(89));
    const QStringList sources = expectedSources();
    // Nine rows repeat an earlier source: "小数位数" and "科学记数法" appear three times each, and "刷新",
    // "保存", "显示轴标题", "指数" and "设置截距" twice each.
    QCOMPARE(QSet<QString>(sources.cbegin(), sources.cend()).size(), 80);
    int tooltips = 0, texts = 0, items = 0, tabs = 0, titles = 0;
    for (const Shown &row : kTexts) {
        const QByteArray property(row.property);
        // Each comparison adds 0 or 1, so every row raises exactly one of the five counters.
        tooltips += property == "toolTip";
        texts += property == "text";
        items += property.startsWith("item");
        tabs += property == "tab";
        titles += property == "windowTitle";
    }
    // 1 + 42 + 37 + 6 + 3 = 89, so every row has one of the five known kinds.
    QCOMPARE(titles, 1);
    QCOMPARE(tooltips, 42);
    QCOMPARE(texts, 37);
    QCOMPARE(items, 6);
    QCOMPARE(tabs, 3);
}

void TestMainFormTexts::textsWithoutCatalogue()
{
    QWidget top;
    Ui_Widget ui;
    // With no translator installed, each lookup returns its source text unchanged.
    ui.setupUi(&top);
    for (const Shown &row : kTexts)
        QCOMPARE(shown(top, ui, row), QString::fromUtf8(row.source));
}

void TestMainFormTexts::retranslateCallsInOrder()
{
    QWidget top;
    Ui_Widget ui;
    ui.setupUi(&top);
    // A non-empty value beforehand lets the later check show that retranslateUi clears the field.
    ui.funcInput->setText(QStringLiteral("a*x"));

    RecordingTranslator recorder;
    Installed installed(&recorder);
    recorder.calls.clear(); // installing asks a few texts of Qt's own
    ui.retranslateUi(&top);

    // One lookup per row, duplicates included, and none in any other context.
    QCOMPARE(recorder.calls.size(), 89);
    QStringList sources;
    for (const Call &call : recorder.calls) {
        QCOMPARE(call.context, QByteArray("Widget"));
        QVERIFY(call.disambiguationNull);
        QCOMPARE(call.n, -1);
        sources << call.source;
    }
    // Same sources in the same order as the table.
    QCOMPARE(sources, expectedSources());
    for (const Shown &row : kTexts)
        QCOMPARE(shown(top, ui, row), QStringLiteral("tr:") + QString::fromUtf8(row.source));
    // the two empty values are set directly, without a lookup
    QVERIFY(ui.funcInput->text().isEmpty());
    QVERIFY(ui.funcInput->inputMask().isEmpty());
}

void TestMainFormTexts::setupUiTranslatesOnce()
{
    RecordingTranslator recorder;
    // Installing before setupUi captures the lookups setupUi makes through retranslateUi.
    Installed installed(&recorder);
    recorder.calls.clear();
    QWidget top;
    Ui_Widget ui;
    ui.setupUi(&top);
    QStringList sources;
    for (const Call &call : recorder.widgetCalls())
        sources << call.source;
    // An equal list means setupUi looked up each form text exactly once, in table order.
    QCOMPARE(sources, expectedSources());
    // the untranslated captions and samples are left alone
    QCOMPARE(ui.inputLabel->text(), QStringLiteral("(Col, Row)"));
    QCOMPARE(ui.funcLabel->text(), QStringLiteral("..."));
    QCOMPARE(ui.xDataBox->itemText(0), QStringLiteral("1"));
    QCOMPARE(ui.titleIn->text(), QStringLiteral("Flow-PressureDrop"));
    QCOMPARE(ui.funcInput->placeholderText(), QStringLiteral("example : a1*x+exp(b*x)-c^x"));
    QCOMPARE(ui.outputTable->horizontalHeaderItem(0)->text(), QStringLiteral("x"));
}

// A source text used in several places shows one translation everywhere.
void TestMainFormTexts::sharedSourceTexts()
{
    QWidget top;
    Ui_Widget ui;
    ui.setupUi(&top);
    // Without a translator, these pairs compare equal because they share a source text, such as
    // "保存" for both save buttons.
    QCOMPARE(ui.saveBtn->text(), ui.savePlotBtn->text());
    QCOMPARE(ui.refreshBtn->text(), ui.plotBtn->text());
    QCOMPARE(ui.xLabelCheck->text(), ui.yLabelCheck->text());
    QCOMPARE(ui.label_11->text(), ui.label_4->text());
    QCOMPARE(ui.label_12->text(), ui.label_4->text());
    QCOMPARE(ui.scientificXCheck->text(), ui.scientificOutCheck->text());
    QCOMPARE(ui.scientificYCheck->text(), ui.scientificOutCheck->text());
    QCOMPARE(ui.comboBox->itemText(1), ui.comboBox->itemText(2));
    // Tooltip and text share the source "设置截距".
    QCOMPARE(ui.interceptCheck->toolTip(), ui.interceptCheck->text());
}

void TestMainFormTexts::englishCatalogue()
{
#ifndef KURVIX_QM_DIR
    QSKIP("the translation catalogues are not built");
#else
    QTranslator english;
    // The build supplies KURVIX_QM_DIR as a string literal, which joins with the file name.
    QVERIFY(english.load(QStringLiteral(KURVIX_QM_DIR "/Kurvix_en.qm")));
    // The wrapped catalogue supplies the answers while the recorder still counts the lookups.
    RecordingTranslator recorder(&english);
    Installed installed(&recorder);
    recorder.calls.clear();
    QWidget top;
    Ui_Widget ui;
    ui.setupUi(&top);
    // Each row is looked up once even with a real catalogue behind the recorder.
    QCOMPARE(recorder.widgetCalls().size(), 89);
    for (const Shown &row : kTexts) {
        const QString text = shown(top, ui, row);
        // The source is given as the failure message, so a failing row can be identified.
        QVERIFY2(isEnglish(text), row.source);
        // The shown text must be exactly the catalogue's own answer, not one from another
        // translator.
        QCOMPARE(text, english.translate("Widget", row.source));
    }
    QCOMPARE(ui.tabWidget->tabText(0), QStringLiteral("Input"));
    QCOMPARE(ui.tabWidget->tabText(1), QStringLiteral("Plot"));
    QCOMPARE(ui.tabWidget->tabText(2), QStringLiteral("Output"));
    // Both items share one source, so a single entry gives them the same English text.
    QCOMPARE(ui.comboBox->itemText(1), ui.comboBox->itemText(2));
    // the untranslated captions stay as they are
    QCOMPARE(ui.inputLabel->text(), QStringLiteral("(Col, Row)"));
#endif
}

void TestMainFormTexts::chineseCatalogue()
{
#ifndef KURVIX_QM_DIR
    QSKIP("the translation catalogues are not built");
#else
    // The source texts are Chinese: the catalogue loads and changes nothing.
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral(KURVIX_QM_DIR "/Kurvix_zh_CN.qm")));
    // Installed directly, without a recorder.
    Installed installed(&chinese);
    QWidget top;
    Ui_Widget ui;
    ui.setupUi(&top);
    for (const Shown &row : kTexts)
        QCOMPARE(shown(top, ui, row), QString::fromUtf8(row.source));
#endif
}

void TestMainFormTexts::bothCataloguesListEveryText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("english");
    // Each row gives the .ts file name and whether its translations must be English.
    QTest::newRow("zh_CN") << QStringLiteral("Kurvix_zh_CN.ts") << false;
    QTest::newRow("en") << QStringLiteral("Kurvix_en.ts") << true;
}

// Every form text is a live message of context "Widget" with a finished
// translation: an English text, or in the Chinese catalogue the source itself.
// The main window's own texts share the context (and so may share an entry
// and its wording), so the context may hold more.
void TestMainFormTexts::bothCataloguesListEveryText()
{
    QFETCH(QString, file);
    QFETCH(bool, english);
    const auto messages =
        catalogueMessages(QStringLiteral(KURVIX_SOURCE_DIR "/translations/") + file, QStringLiteral("Widget"));
    QVERIFY(!messages.isEmpty());
    for (const Shown &row : kTexts) {
        const QString source = QString::fromUtf8(row.source);
        QVERIFY2(messages.contains(source), qPrintable(source));
        if (english)
            QVERIFY2(isEnglish(messages.value(source)), row.source);
        else
            QCOMPARE(messages.value(source), source);
    }
}

// QTEST_MAIN supplies main(). The included .moc is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(TestMainFormTexts)
#include "test_mainform_texts.moc"
