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
// tooltip, text, combo item N, tab title), source text, English text.
struct Shown
{
    const char *object;
    const char *property;
    const char *source;
    const char *english;
};

const Shown kTexts[] = {
    {"Widget", "windowTitle", "Widget", "Widget"},
    {"label", "text", "根据散点数据拟合函数曲线", "Fit a function curve to scatter data"},
    {"themeBtn", "toolTip", "更改界面主题风格", "Change the look of the interface"},
    {"themeBtn", "text", "主题", "Theme"},
    {"aboutBtn", "toolTip", "关于本软件...", "About this software..."},
    {"aboutBtn", "text", "关于...", "About..."},
    {"loadBtn", "toolTip", "从文件加载数据", "Load data from a file"},
    {"loadBtn", "text", "加载", "Load"},
    {"saveBtn", "toolTip", "保存数据到文件", "Save the data to a file"},
    {"saveBtn", "text", "保存", "Save"},
    {"refreshBtn", "toolTip", "刷新表格并初始化X轴和Y轴数据", "Refresh the table and reset the X and Y data"},
    {"refreshBtn", "text", "刷新", "Refresh"},
    {"label_16", "text", "X轴数据(列)", "X data (column)"},
    {"xDataBox", "toolTip", "选择作为X轴数据输入的列", "Choose the column that holds the X data"},
    {"label_17", "text", "Y轴数据(列)", "Y data (column)"},
    {"yDataBox", "toolTip", "选择作为Y轴数据输入的列", "Choose the column that holds the Y data"},
    {"inputLabel", "toolTip", "输入单元格坐标", "Coordinates of the input cell"},
    {"inputEdit", "toolTip", "输入框", "Input box"},
    {"inputBtn", "toolTip", "展开输入框", "Expand the input box"},
    {"inputBtn", "text", "展开", "Expand"},
    {"tabIn", "tab", "输入", "Input"},
    {"label_5", "text", "X轴", "X axis"},
    {"xLabelCheck", "text", "显示轴标题", "Show axis title"},
    {"xLabelIn", "toolTip", "输入X轴标题", "Enter the X-axis title"},
    {"label_11", "text", "小数位数", "Decimals"},
    {"decimalXBox", "toolTip", "X轴数据及绘图坐标数字显示的小数位数", "Decimal places shown for the X data and the plot coordinates"},
    {"scientificXCheck", "toolTip", "X轴数据及绘图坐标是否采用科学计数法", "Whether the X data and the plot coordinates use scientific notation"},
    {"scientificXCheck", "text", "科学记数法", "Scientific notation"},
    {"label_6", "text", "Y轴", "Y axis"},
    {"yLabelCheck", "text", "显示轴标题", "Show axis title"},
    {"yLabelIn", "toolTip", "输入Y轴标题", "Enter the Y-axis title"},
    {"label_12", "text", "小数位数", "Decimals"},
    {"decimalYBox", "toolTip", "Y轴数据及绘图坐标数字显示的小数位数", "Decimal places shown for the Y data and the plot coordinates"},
    {"scientificYCheck", "toolTip", "Y轴数据及绘图坐标是否采用科学计数法", "Whether the Y data and the plot coordinates use scientific notation"},
    {"scientificYCheck", "text", "科学记数法", "Scientific notation"},
    {"titleDisplayCheck", "toolTip", "是否在绘图中显示标题", "Whether the plot shows a title"},
    {"titleDisplayCheck", "text", "显示图表标题", "Show chart title"},
    {"titleIn", "toolTip", "输入图表标题", "Enter the chart title"},
    {"legendShowCheck", "toolTip", "是否显示图例标签", "Whether the legend labels are shown"},
    {"legendShowCheck", "text", "显示图例", "Show legend"},
    {"plotBtn", "toolTip", "刷新绘图显示", "Refresh the plot"},
    {"plotBtn", "text", "刷新", "Refresh"},
    {"setPlotBtn", "toolTip", "设置绘图参数", "Set the plot parameters"},
    {"setPlotBtn", "text", "设置绘图", "Plot settings"},
    {"setPlotSizeBtn", "toolTip", "设置绘图区域大小", "Set the size of the plot area"},
    {"setPlotSizeBtn", "text", "设置大小", "Set size"},
    {"adjustPlotBtn", "toolTip", "自适应绘图区域大小", "Fit the plot to the available area"},
    {"adjustPlotBtn", "text", "自适应大小", "Fit size"},
    {"savePlotBtn", "toolTip", "保存图片", "Save the picture"},
    {"savePlotBtn", "text", "保存", "Save"},
    {"copyPlotBtn", "toolTip", "复制图片到剪贴板", "Copy the picture to the clipboard"},
    {"copyPlotBtn", "text", "复制", "Copy"},
    {"tabPlot", "tab", "绘图", "Plot"},
    {"label_7", "text", "方法", "Method"},
    {"comboBox", "item0", "多项式", "Polynomial"},
    {"comboBox", "item1", "指数", "Exponential"},
    {"comboBox", "item2", "指数", "Exponential"},
    {"comboBox", "item3", "对数", "Logarithmic"},
    {"comboBox", "item4", "乘幂", "Power"},
    {"comboBox", "item5", "自定义", "Custom"},
    {"comboBox", "toolTip", "选择拟合的函数类型", "Choose the type of function to fit"},
    {"funcInput", "toolTip", "自定义表达式，支持简单函数", "Custom expression; simple functions are supported"},
    {"label_8", "text", "多项式次数", "Polynomial degree"},
    {"numberSpin", "toolTip", "输入多项式函数的次数，最小次数为1", "Enter the degree of the polynomial, at least 1"},
    {"interceptCheck", "toolTip", "设置截距", "Set intercept"},
    {"interceptCheck", "text", "设置截距", "Set intercept"},
    {"interceptIn", "toolTip", "输入截距数值", "Enter the value of the intercept"},
    {"label_9", "text", "X点", "X value"},
    {"xIn", "toolTip", "给定X值", "Given X value"},
    {"calcYOut", "toolTip", "根据给定的X值计算Y值", "Calculate Y at the given X"},
    {"calcYOut", "text", "计算Y值", "Calculate Y"},
    {"yOut", "toolTip", "根据给定的X值计算Y值结果", "Y calculated at the given X"},
    {"label_4", "text", "小数位数", "Decimals"},
    {"decimalOutBox", "toolTip", "输出系数的小数位数", "Decimal places of the coefficients"},
    {"scientificOutCheck", "toolTip", "输出系数是否采用科学计数法", "Whether the coefficients use scientific notation"},
    {"scientificOutCheck", "text", "科学记数法", "Scientific notation"},
    {"fitBtn", "toolTip", "根据输入散点数据计算拟合曲线的系数", "Calculate the coefficients of the fitted curve from the scatter data"},
    {"fitBtn", "text", "计算系数", "Calculate coefficients"},
    {"refineCB", "toolTip", "是否对拟合曲线进行细化", "Whether the fitted curve is refined"},
    {"refineCB", "text", "曲线细化", "Refine curve"},
    {"refineSP", "toolTip", "细化等级n，原X轴范围按10^n分割", "Refinement level n: the X range is divided into 10^n parts"},
    {"curveBtn", "toolTip", "更新绘图显示并添加拟合的函数曲线", "Update the plot and add the fitted function curve"},
    {"curveBtn", "text", "更新曲线", "Update curve"},
    {"label_10", "text", "Y点", "Y value"},
    {"yIn", "toolTip", "给定Y值", "Given Y value"},
    {"calcXOut", "toolTip", "根据给定的Y值计算X值", "Calculate X at the given Y"},
    {"calcXOut", "text", "计算X值", "Calculate X"},
    {"xOut", "toolTip", "根据给定的Y值计算X值结果", "X calculated at the given Y"},
    {"taOut", "tab", "输出", "Output"},
};

struct Call
{
    QByteArray context;
    QString source;
    bool disambiguationNull;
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
        calls.append({QByteArray(context), QString::fromUtf8(sourceText), disambiguation == nullptr, n});
        if (m_catalogue)
            return m_catalogue->translate(context, sourceText, disambiguation, n);
        return QStringLiteral("tr:") + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }

    QList<Call> widgetCalls() const
    {
        QList<Call> result;
        for (const Call &call : calls)
            if (call.context == "Widget")
                result << call;
        return result;
    }

    mutable QList<Call> calls;

private:
    const QTranslator *m_catalogue;
};

// Installs a translator for one scope.
class Installed
{
public:
    explicit Installed(QTranslator *translator) : m_translator(translator)
    {
        QVERIFY(QCoreApplication::installTranslator(translator));
    }
    ~Installed() { QCoreApplication::removeTranslator(m_translator); }
    Installed(const Installed &) = delete;
    Installed &operator=(const Installed &) = delete;

private:
    QTranslator *m_translator;
};

QString shown(QWidget &top, const Ui_Widget &ui, const Shown &row)
{
    const QString object = QString::fromLatin1(row.object);
    const QByteArray property(row.property);
    if (object == QLatin1String("Widget"))
        return top.windowTitle();
    QObject *target = top.findChild<QObject *>(object);
    if (!target)
        return QStringLiteral("<no object %1>").arg(object);
    if (property == "tab")
        return ui.tabWidget->tabText(ui.tabWidget->indexOf(qobject_cast<QWidget *>(target)));
    if (property.startsWith("item"))
        return qobject_cast<QComboBox *>(target)->itemText(property.mid(4).toInt());
    return target->property(property.constData()).toString();
}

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
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString currentContext, source, translation;
    bool live = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("name"))
                currentContext = xml.readElementText();
            else if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                live = type != QLatin1String("vanished") && type != QLatin1String("obsolete");
                translation = type == QLatin1String("unfinished") ? QString() : xml.readElementText();
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("message")) {
            if (currentContext == context && live)
                messages.insert(source, translation);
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
    QCOMPARE(std::size(kTexts), std::size_t(89));
    const QStringList sources = expectedSources();
    QCOMPARE(QSet<QString>(sources.cbegin(), sources.cend()).size(), 80);
    int tooltips = 0, texts = 0, items = 0, tabs = 0, titles = 0;
    for (const Shown &row : kTexts) {
        const QByteArray property(row.property);
        tooltips += property == "toolTip";
        texts += property == "text";
        items += property.startsWith("item");
        tabs += property == "tab";
        titles += property == "windowTitle";
    }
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
    ui.setupUi(&top);
    for (const Shown &row : kTexts)
        QCOMPARE(shown(top, ui, row), QString::fromUtf8(row.source));
}

void TestMainFormTexts::retranslateCallsInOrder()
{
    QWidget top;
    Ui_Widget ui;
    ui.setupUi(&top);
    ui.funcInput->setText(QStringLiteral("a*x"));

    RecordingTranslator recorder;
    Installed installed(&recorder);
    recorder.calls.clear(); // installing asks a few texts of Qt's own
    ui.retranslateUi(&top);

    QCOMPARE(recorder.calls.size(), 89);
    QStringList sources;
    for (const Call &call : recorder.calls) {
        QCOMPARE(call.context, QByteArray("Widget"));
        QVERIFY(call.disambiguationNull);
        QCOMPARE(call.n, -1);
        sources << call.source;
    }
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
    Installed installed(&recorder);
    recorder.calls.clear();
    QWidget top;
    Ui_Widget ui;
    ui.setupUi(&top);
    QStringList sources;
    for (const Call &call : recorder.widgetCalls())
        sources << call.source;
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
    QCOMPARE(ui.saveBtn->text(), ui.savePlotBtn->text());
    QCOMPARE(ui.refreshBtn->text(), ui.plotBtn->text());
    QCOMPARE(ui.xLabelCheck->text(), ui.yLabelCheck->text());
    QCOMPARE(ui.label_11->text(), ui.label_4->text());
    QCOMPARE(ui.label_12->text(), ui.label_4->text());
    QCOMPARE(ui.scientificXCheck->text(), ui.scientificOutCheck->text());
    QCOMPARE(ui.scientificYCheck->text(), ui.scientificOutCheck->text());
    QCOMPARE(ui.comboBox->itemText(1), ui.comboBox->itemText(2));
    QCOMPARE(ui.interceptCheck->toolTip(), ui.interceptCheck->text());
}

void TestMainFormTexts::englishCatalogue()
{
#ifndef KURVIX_QM_DIR
    QSKIP("the translation catalogues are not built");
#else
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(KURVIX_QM_DIR "/Kurvix_en.qm")));
    RecordingTranslator recorder(&english);
    Installed installed(&recorder);
    recorder.calls.clear();
    QWidget top;
    Ui_Widget ui;
    ui.setupUi(&top);
    QCOMPARE(recorder.widgetCalls().size(), 89);
    for (const Shown &row : kTexts)
        QCOMPARE(shown(top, ui, row), QString::fromUtf8(row.english));
    QCOMPARE(ui.comboBox->itemText(1), QStringLiteral("Exponential"));
    QCOMPARE(ui.comboBox->itemText(2), QStringLiteral("Exponential"));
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
    QTest::newRow("zh_CN") << QStringLiteral("Kurvix_zh_CN.ts") << false;
    QTest::newRow("en") << QStringLiteral("Kurvix_en.ts") << true;
}

// Every form text is a live message of context "Widget" (the main window's
// own texts share that context, so more may follow) with a finished
// translation: the English text, or in the Chinese catalogue the source itself.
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
        QCOMPARE(messages.value(source), english ? QString::fromUtf8(row.english) : source);
    }
}

QTEST_MAIN(TestMainFormTexts)
#include "test_mainform_texts.moc"
