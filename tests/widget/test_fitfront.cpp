// The fit front end driven through the main window offscreen: the dispatch,
// the six fit methods with their checks and boxes, the result table, the
// result texts and the two calculators. Boxes are answered by the dialog seam.

#include "widget/widget.h"
#include "widget/widget_form.h"

#include "fitcore/errors.h"
#include "fitcore/linearfit.h"
#include "fitcore/nonlinearfit.h"
#include "fitcore/numtext.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/dialogseam.h"
#include "sheetgriditem/clevertablewidgetitem.h"
#include "sheetgriditem/numparse.h"

#include <QTest>
#include <QTranslator>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Drives the fitting window through its own widgets and checks what it shows. Each test writes
// data straight into the window's x and y lists, picks a model by combo index, sets the form's
// fields and clicks the fit or calculator buttons with QTest. Two hooks collect what comes out: a
// Qt message handler copies debug lines into the fixture's list, and the dialog seam handler
// records each message box's title and text and answers it with OK. init builds a fresh window per
// test and cleanup destroys it, so tests share only the message handler that initTestCase installs
// once.
struct Box
{
    QString title;
    QString text;
};

// When set, every debug message is appended here and goes nowhere else; init points it at the
// fixture's list only after the window is built.
QStringList *g_debugLines = nullptr;
// Drops debug messages while no list is set; init raises it around the window's constructor so the
// start-up fit's lines are silenced.
bool g_quiet = false;
// The handler that was active before ours, kept so that non-debug messages still reach it.
QtMessageHandler g_previousHandler = nullptr;

// Checks run in a fixed order: capture wins over quiet, so debug lines are recorded even if
// g_quiet is set. Warnings, criticals and fatals are never captured or dropped here and always go
// on to the previous handler when one exists.
void recordMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg && g_debugLines != nullptr) {
        g_debugLines->append(message);
        return;
    }
    if (type == QtDebugMsg && g_quiet)
        return;
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

// Builds an arithmetic sequence of count values, e.g. range(1, 0.5, 4) gives 1, 1.5, 2, 2.5; a
// count of zero or less gives an empty vector.
std::vector<double> range(double first, double step, int count)
{
    std::vector<double> out;
    for (int i = 0; i < count; ++i)
        out.push_back(first + step * i);
    return out;
}

// Applies f to each x in order, so the result pairs index by index with xs and serves as exact y
// data for a known model.
template <typename F>
std::vector<double> mapped(const std::vector<double> &xs, F f)
{
    std::vector<double> out;
    for (double x : xs)
        out.push_back(f(x));
    return out;
}

// Translates the bare failure format texts only.
class FormatTranslator : public QTranslator
{
public:
    // Answers only the "Widget" context and only two source texts; an empty result for anything
    // else lets Qt fall back to the untranslated text. The format keeps its %s, so the test can
    // check that the engine message is put in after translating.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QLatin1String(context) != QLatin1String("Widget"))
            return {};
        const QString source = QString::fromUtf8(sourceText);
        if (source == QStringLiteral("初始化失败，请检查输入数据\n\n%s"))
            return QStringLiteral("Setup failed\n\n%s");
        if (source == QStringLiteral("初始化错误"))
            return QStringLiteral("Setup error");
        return {};
    }
    // Overridden because this translator loads no catalogue file, so the base class would report
    // it as empty.
    bool isEmpty() const override { return false; }
};

// The set-up box title as the window shows it untranslated; it is the same text as the
// translator's second key.
const QString setupTitle = QStringLiteral("初始化错误");
const QString fitTitle = QStringLiteral("拟合错误");
const QString inputTitle = QStringLiteral("输入错误");

} // namespace

// Each slot gets a new Widget from init; boxes and debugLines hold what one fit or calculator
// click produced, and the private helpers reach into the window's ui and fit state directly.
class TestFitFront : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void dispatchChecks_data();
    void dispatchChecks();
    void startupFitFillsTable();

    void polynomialExact();
    void polynomialFixedIntercept();
    void polynomialDebugLines();
    void polynomialInterceptRefused_data();
    void polynomialInterceptRefused();
    void polynomialSetupFailure();
    void polynomialSinglePoint();

    void failureTextTranslation();

    void powerExact();
    void logarithmicExact();
    void powerAndLogRefuseNonPositiveX_data();
    void powerAndLogRefuseNonPositiveX();
    void exponentialExact();
    void exponentialFitFailure();
    void exponential2Exact();
    void exponential2FixedA();
    void exponential2Refusals_data();
    void exponential2Refusals();

    void customExact();
    void customRefusals_data();
    void customRefusals();
    void customWithoutR2ShowsFitFailure();

    void earlierFitKeepsItsModel();

    void resultTableErrorsLeaveItReadOnly();
    void resultTableShapes();

    void evaluate_data();
    void evaluate();
    void evaluateChecks();
    void evaluateFailureClearsOutput();
    void solveSeveralRoots();
    void solveNoSolution();
    void solveNonLinear();
    void answersGoWithTheirFit_data();
    void answersGoWithTheirFit();

private:
    void setData(std::vector<double> xs, std::vector<double> ys);
    void choose(int model);
    void fit();
    void setFormat(int decimals, bool scientific);
    QString cell(int row) const;
    QString rowName(int row) const;
    QString outputText() const;
    bool hasFitObject() const;
    bool isFitted() const;
    const Box &onlyBox() const;

    std::unique_ptr<Widget> w;
    QList<Box> boxes;
    QStringList debugLines;
};

// Installed once for the whole run, with the returned handler kept so non-debug output is
// forwarded.
void TestFitFront::initTestCase()
{
    g_previousHandler = qInstallMessageHandler(recordMessages);
}

// Order matters here: the seam handler is in place before the window is built, so the start-up
// fit's boxes are answered rather than blocking, and are then discarded. The debug list is
// connected last, so start-up lines never reach it.
void TestFitFront::init()
{
    boxes.clear();
    debugLines.clear();
    dialogseam::setMessageHandler([this](QWidget *, const dialogseam::MessageRequest &request) {
        boxes.append({request.title, request.text});
        return QMessageBox::Ok;
    });
    g_quiet = true; // the start-up's own lines are of no interest here
    w = std::make_unique<Widget>();
    g_quiet = false;
    boxes.clear();
    g_debugLines = &debugLines;
}

void TestFitFront::cleanup()
{
    // Disconnected before the window is destroyed, so anything logged during teardown goes to the
    // previous handler instead of a list the next init clears.
    g_debugLines = nullptr;
    w.reset();
    // An empty handler removes the recording lambda, which captures this fixture.
    dialogseam::setMessageHandler({});
}

void TestFitFront::setData(std::vector<double> xs, std::vector<double> ys)
{
    // Bypasses the input table entirely; the fit reads these vectors as they are, so unsorted,
    // empty or mismatched data reach the dispatch unchanged.
    w->xList = std::move(xs);
    w->yList = std::move(ys);
}

void TestFitFront::choose(int model)
{
    // Index order, as the tests below show: 0 polynomial, 1 a + b·e^(c·x), 2 a·e^(b·x), 3
    // logarithmic, 4 power, 5 custom expression.
    w->ui->comboBox->setCurrentIndex(model);
}

void TestFitFront::fit()
{
    // Cleared before each click so a test sees only what this fit produced.
    boxes.clear();
    debugLines.clear();
    QTest::mouseClick(w->ui->fitBtn, Qt::LeftButton);
}

void TestFitFront::setFormat(int decimals, bool scientific)
{
    w->ui->decimalOutBox->setValue(decimals);
    w->ui->scientificOutCheck->setChecked(scientific);
}

QString TestFitFront::cell(int row) const
{
    // Column 0 holds all results; row 0 is r2 and the parameters follow from row 1.
    return CleverTableWidgetItem::itemText(w->ui->outputTable->item(row, 0));
}

QString TestFitFront::rowName(int row) const
{
    return CleverTableWidgetItem::itemText(w->ui->outputTable->verticalHeaderItem(row));
}

QString TestFitFront::outputText() const
{
    return w->ui->outputEdit->toPlainText();
}

bool TestFitFront::hasFitObject() const
{
    // The monostate alternative means no fit object has been created at all.
    return !std::holds_alternative<std::monostate>(w->fit_class);
}

bool TestFitFront::isFitted() const
{
    // A fit object whose fitting threw stays in the variant with empty params, so it counts as
    // created but not fitted.
    return std::visit(
        [](const auto &f) {
            if constexpr (std::is_same_v<std::decay_t<decltype(f)>, std::monostate>)
                return false;
            else
                return !f->params.empty();
        },
        w->fit_class);
}

const Box &TestFitFront::onlyBox() const
{
    // qFatal ends the whole run, not just this test, when the count of boxes is anything but one.
    if (boxes.size() != 1)
        qFatal("expected exactly one box, got %d", int(boxes.size()));
    return boxes.front();
}

// ---------------------------------------------------------------- dispatch

void TestFitFront::dispatchChecks_data()
{
    // Covers each side empty, both empty and a length mismatch of five against four points.
    QTest::addColumn<std::vector<double>>("xs");
    QTest::addColumn<std::vector<double>>("ys");
    QTest::addColumn<QString>("text");

    QTest::newRow("both empty") << std::vector<double>{} << std::vector<double>{} << "请先输入X轴和Y轴数据";
    QTest::newRow("y empty") << range(1, 1, 5) << std::vector<double>{} << "请先输入X轴和Y轴数据";
    QTest::newRow("x empty") << std::vector<double>{} << range(1, 1, 5) << "请先输入X轴和Y轴数据";
    QTest::newRow("lengths differ") << range(1, 1, 5) << range(1, 1, 4) << "X轴和Y轴数据长度不一致";
}

void TestFitFront::dispatchChecks()
{
    QFETCH(std::vector<double>, xs);
    QFETCH(std::vector<double>, ys);
    const QString before = outputText();
    const QString r2Before = cell(0);
    setData(xs, ys);
    // The same data go through all six models: the dispatch check comes before any model's own
    // work, so each gives one input box and logs no debug line.
    for (int model = 0; model < 6; ++model) {
        choose(model);
        fit();
        QCOMPARE(onlyBox().title, inputTitle);
        QTEST(onlyBox().text, "text");
        QVERIFY(debugLines.isEmpty());
    }
    // The refused fit must leave the earlier output text and r2 cell as they were.
    QCOMPARE(outputText(), before);
    QCOMPARE(cell(0), r2Before);
}

void TestFitFront::startupFitFillsTable()
{
    // The constructor fitted the form's sample data with a quadratic.
    QVERIFY(isFitted());
    // A quadratic has three coefficients, so the table holds r2 plus a0, a1, a2 in one column
    // named "A".
    QCOMPARE(w->ui->outputTable->rowCount(), 4);
    QCOMPARE(w->ui->outputTable->columnCount(), 1);
    QCOMPARE(rowName(0), QStringLiteral("r2"));
    QCOMPARE(rowName(3), QStringLiteral("a2"));
    QCOMPARE(CleverTableWidgetItem::itemText(w->ui->outputTable->horizontalHeaderItem(0)), QStringLiteral("A"));
    QVERIFY(!w->ui->outputTable->is_editable());
    QVERIFY(outputText().startsWith(QStringLiteral("[R²]\nr2 = ")));
    QVERIFY(outputText().contains(QStringLiteral("\n[Python/Fortran]\n")));
}

// ---------------------------------------------------------------- polynomial

void TestFitFront::polynomialExact()
{
    // y = 1 + 2x + 3x² on x = 1..6, so with 3 decimals the coefficients read exactly 1.000, 2.000
    // and 3.000.
    const auto xs = range(1, 1, 6);
    setData(xs, mapped(xs, [](double x) { return 1 + 2 * x + 3 * x * x; }));
    choose(0);
    w->ui->numberSpin->setValue(2);
    w->ui->interceptIn->setText(QStringLiteral("abc")); // not read while the box is unticked
    setFormat(3, false);
    fit();
    QVERIFY(boxes.isEmpty());
    QCOMPARE(w->ui->outputTable->rowCount(), 4);
    const QStringList names{"r2", "a0", "a1", "a2"};
    const QStringList values{"1.000", "1.000", "2.000", "3.000"};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(rowName(row), names[row]);
        QCOMPARE(cell(row), values[row]);
    }
    // Each dialect writes the power its own way: x^2, x**2, pow(x, 2) and [math]::pow($x, 2).
    QCOMPARE(outputText(), QStringLiteral("[R²]\nr2 = 1.000\n"
                                          "[Formula]\ny = 1.000 + 2.000 * x + 3.000 * x^2\n"
                                          "[Python/Fortran]\ny = 1.000 + 2.000 * x + 3.000 * x**2\n"
                                          "[C/C++]\ny = 1.000 + 2.000 * x + 3.000 * pow(x, 2)\n"
                                          "[PowerShell]\n$y = 1.000 + 2.000 * $x + 3.000 * [math]::pow($x, 2)\n"));
}

void TestFitFront::polynomialFixedIntercept()
{
    const auto xs = range(1, 1, 6);
    // Exact data for a0 = 0.5, a1 = 1, a2 = -0.25 with the intercept fixed at the true value.
    setData(xs, mapped(xs, [](double x) { return 0.5 + x - 0.25 * x * x; }));
    choose(0);
    w->ui->interceptCheck->setChecked(true);
    // Surrounding blanks in the intercept field are accepted.
    w->ui->interceptIn->setText(QStringLiteral(" 0.5 "));
    setFormat(2, false);
    fit();
    QVERIFY(boxes.isEmpty());
    QCOMPARE(cell(1), QStringLiteral("0.50"));
    QCOMPARE(cell(2), QStringLiteral("1.00"));
    QCOMPARE(cell(3), QStringLiteral("-0.25"));
    // A negative coefficient is written as " -0.25" after the previous term, not as " + -0.25".
    QVERIFY(outputText().contains(QStringLiteral("\n[Python/Fortran]\ny = 0.50 + 1.00 * x -0.25 * x**2\n")));

    // Fixed at 0: the constant is exactly zero, listed in the table, not in the texts.
    setData(xs, mapped(xs, [](double x) { return 2 * x; }));
    w->ui->interceptIn->setText(QStringLiteral("0.0"));
    // Degree 1 now, so the table has rows r2, a0, a1 and cell(1) is the fixed constant.
    w->ui->numberSpin->setValue(1);
    fit();
    QCOMPARE(cell(1), QStringLiteral("0.00"));
    QVERIFY(outputText().contains(QStringLiteral("\n[Formula]\ny = 2.00 * x\n")));
}

void TestFitFront::polynomialDebugLines()
{
    setData({2, 4, 6}, {1, 2, 3});
    choose(0);
    w->ui->numberSpin->setValue(1);
    // The debug lines ignore the output format: with 6 decimals in scientific notation they still
    // print 2.0, 4.0 and so on.
    setFormat(6, true);
    fit();
    QCOMPARE(debugLines.size(), 6);
    QCOMPARE(debugLines[0], QStringLiteral("xList: [2.0, 4.0, 6.0]"));
    QCOMPARE(debugLines[1], QStringLiteral("yList: [1.0, 2.0, 3.0]"));
    QVERIFY(debugLines[2].startsWith(QStringLiteral("Fitted coefficients: [")));
    // Constant first: y = 0.5·x gives about [0.0, 0.5], not [0.5, 0.0].
    const QStringList coefficients = debugLines[2].mid(22).chopped(1).split(QStringLiteral(", "));
    QCOMPARE(coefficients.size(), 2);
    // value_or(1) and value_or(0) below make an unparsable coefficient fail the check instead of
    // passing as zero.
    QVERIFY(std::fabs(parseNumber(coefficients[0]).value_or(1)) < 1e-9);
    QVERIFY(std::fabs(parseNumber(coefficients[1]).value_or(0) - 0.5) < 1e-9);
    QVERIFY(debugLines[3].startsWith(QStringLiteral("R-squared: ")));
    QVERIFY(debugLines[4].startsWith(QStringLiteral("Output formula: y = ")));
    QVERIFY(debugLines[5].startsWith(QStringLiteral("Output r2: r2 = ")));
}

void TestFitFront::polynomialInterceptRefused_data()
{
    // Each text is refused by the number parser, including inf and nan, which are refused here as
    // not numbers.
    QTest::addColumn<QString>("text");
    QTest::newRow("letters") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("decimal comma") << "1,5";
    QTest::newRow("unit") << "1.5x";
    QTest::newRow("inf") << "inf";
    QTest::newRow("nan") << "nan";
}

void TestFitFront::polynomialInterceptRefused()
{
    QFETCH(QString, text);
    // The variant is copied before the click; comparing afterwards checks that the same fit object
    // stays current, not a new one.
    const FitObject before = w->fit_class;
    setData({1, 2, 3}, {1, 2, 3});
    choose(0);
    w->ui->interceptCheck->setChecked(true);
    w->ui->interceptIn->setText(text);
    fit();
    QCOMPARE(onlyBox().title, inputTitle);
    QCOMPARE(onlyBox().text, QStringLiteral("截距必须输入数字"));
    QVERIFY(w->fit_class == before);
}

void TestFitFront::polynomialSetupFailure()
{
    const FitObject before = w->fit_class;
    const QString textBefore = outputText();
    // x goes 1, 3, 2, neither ascending nor descending, so the engine refuses the data while
    // setting up.
    setData({1, 3, 2}, {1, 2, 3});
    choose(0);
    fit();
    QCOMPARE(onlyBox().title, setupTitle);
    QCOMPARE(onlyBox().text,
             QStringLiteral("初始化失败，请检查输入数据\n\nx_data must be sorted in ascending or descending order."));
    // A set-up failure leaves both the fit object and the output text untouched.
    QVERIFY(w->fit_class == before);
    QCOMPARE(outputText(), textBefore);
}

void TestFitFront::polynomialSinglePoint()
{
    // The command does not count points: one point passes the dispatch and,
    // once the fit object accepts it, the table lists all n + 1 coefficients.
    setData({2}, {3});
    // With one point and degree 2 the table still lists a0, a1 and a2 under r2.
    choose(0);
    w->ui->numberSpin->setValue(2);
    fit();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    QVERIFY(isFitted());
    QCOMPARE(w->ui->outputTable->rowCount(), 4);
    QCOMPARE(rowName(3), QStringLiteral("a2"));
}

void TestFitFront::failureTextTranslation()
{
    // Lives on the stack and is removed at the end of the slot, before it is destroyed.
    FormatTranslator translator;
    QCoreApplication::installTranslator(&translator);
    const QString message = QStringLiteral("x_data must be sorted in ascending or descending order.");
    setData({1, 3, 2}, {1, 2, 3});

    // Every model translates the format text first and then puts the engine
    // message in, so the catalogue entry matches whatever the message says.
    w->ui->funcInput->setText(QStringLiteral("a*x"));
    for (int model : {0, 1, 2, 3, 4, 5}) {
        choose(model);
        fit();
        QCOMPARE(onlyBox().title, QStringLiteral("Setup error"));
        // The translated format carries the untranslated engine message in place of %s.
        QCOMPARE(onlyBox().text, QStringLiteral("Setup failed\n\n") + message);
    }
    QCoreApplication::removeTranslator(&translator);
}

// ---------------------------------------------------------------- power, logarithmic

void TestFitFront::powerExact()
{
    const auto xs = range(1, 1, 8);
    // y = 2·√x, so the power model a·x^b should give a = 2 and b = 0.5 exactly.
    setData(xs, mapped(xs, [](double x) { return 2 * std::sqrt(x); }));
    choose(4);
    setFormat(3, false);
    fit();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    // The window keeps the model as Python-style text next to the fit object.
    QCOMPARE(w->fit_nonl_func.value_or(QString()), QStringLiteral("a * x**b"));
    QCOMPARE(rowName(1), QStringLiteral("a"));
    QCOMPARE(rowName(2), QStringLiteral("b"));
    QCOMPARE(cell(1), QStringLiteral("2.000"));
    QCOMPARE(cell(2), QStringLiteral("0.500"));
    QCOMPARE(outputText(), QStringLiteral("[R²]\nr2 = 1.000\n"
                                          "[Formula]\ny = 2.000 * x^0.500\n"
                                          "[Python/Fortran]\ny = 2.000 * x**0.500\n"
                                          "[C/C++]\ny = 2.000 * pow(x, 0.500)\n"
                                          "[PowerShell]\n$y = 2.000 * [math]::pow($x, 0.500)\n"));
}

void TestFitFront::logarithmicExact()
{
    // Ten points from 1 to 5.5, all positive as the logarithm needs.
    const auto xs = range(1, 0.5, 10);
    setData(xs, mapped(xs, [](double x) { return 3 + 2 * std::log(x); }));
    choose(3);
    setFormat(3, false);
    fit();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    QCOMPARE(w->fit_nonl_func.value_or(QString()), QStringLiteral("a + b * np.log(x)"));
    // Unlike the polynomial texts, the sections are [Python] with math.log and a joint
    // [C/C++/Fortran] with log.
    QCOMPARE(outputText(), QStringLiteral("[R²]\nr2 = 1.000\n"
                                          "[Formula]\ny = 3.000 + 2.000 * ln(x)\n"
                                          "[Python]\ny = 3.000 + 2.000 * math.log(x)\n"
                                          "[C/C++/Fortran]\ny = 3.000 + 2.000 * log(x)\n"
                                          "[PowerShell]\n$y = 3.000 + 2.000 * [math]::log($x)\n"));
}

void TestFitFront::powerAndLogRefuseNonPositiveX_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<std::vector<double>>("xs");
    QTest::newRow("power, zero") << 4 << std::vector<double>{0, 1, 2};
    QTest::newRow("power, negative") << 4 << std::vector<double>{-1, 1, 2};
    QTest::newRow("log, zero") << 3 << std::vector<double>{0, 1, 2};
    // A descending x with its only non-positive value last shows the check scans every point, not
    // just the first.
    QTest::newRow("log, negative last") << 3 << std::vector<double>{3, 2, -1};
}

void TestFitFront::powerAndLogRefuseNonPositiveX()
{
    QFETCH(int, model);
    QFETCH(std::vector<double>, xs);
    const FitObject before = w->fit_class;
    const auto modelTextBefore = w->fit_nonl_func;
    setData(xs, {1, 2, 3});
    choose(model);
    fit();
    QCOMPARE(onlyBox().title, inputTitle);
    QCOMPARE(onlyBox().text, QStringLiteral("自变量必须大于0"));
    // No debug line means the refusal comes before the data lines are logged.
    QVERIFY(debugLines.isEmpty());
    QVERIFY(w->fit_class == before);
    // The model text is checked too: a refused input must not overwrite it.
    QCOMPARE(w->fit_nonl_func, modelTextBefore);
}

// ---------------------------------------------------------------- exponentials

void TestFitFront::exponentialExact()
{
    // Twelve points x = 0..5.5 of y = 1 + 2·e^(0.3x).
    const auto xs = range(0, 0.5, 12);
    setData(xs, mapped(xs, [](double x) { return 1 + 2 * std::exp(0.3 * x); }));
    choose(1);
    setFormat(3, false);
    fit();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    QCOMPARE(w->fit_nonl_func.value_or(QString()), QStringLiteral("a + b * np.exp(c * x)"));
    const QStringList names{"r2", "a", "b", "c"};
    const QStringList values{"1.000", "1.000", "2.000", "0.300"};
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(rowName(row), names[row]);
        QCOMPARE(cell(row), values[row]);
    }
    const QString expected = QStringLiteral("[R²]\nr2 = 1.000\n"
                                            "[Formula]\ny = 1.000 + 2.000 * e^(0.300 * x)\n"
                                            "[Python]\ny = 1.000 + 2.000 * math.exp(0.300 * x)\n"
                                            "[C/C++/Fortran]\ny = 1.000 + 2.000 * exp(0.300 * x)\n"
                                            "[PowerShell]\n$y = 1.000 + 2.000 * [math]::exp(0.300 * $x)\n");
    QCOMPARE(outputText(), expected);

    // The same data in descending order are fitted alike.
    setData(std::vector<double>(w->xList.rbegin(), w->xList.rend()),
            std::vector<double>(w->yList.rbegin(), w->yList.rend()));
    fit();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    QCOMPARE(outputText(), expected);
}

void TestFitFront::exponentialFitFailure()
{
    const QString textBefore = outputText();
    const QString r2Before = cell(0);
    // Two points for three parameters: the least-squares routine refuses them.
    setData({1, 2}, {3, 5});
    choose(1);
    fit();
    QCOMPARE(onlyBox().title, fitTitle);
    QVERIFY(onlyBox().text.startsWith(QStringLiteral("拟合失败，请检查输入数据\n\n")));
    QVERIFY(onlyBox().text.size() > QStringLiteral("拟合失败，请检查输入数据\n\n").size());
    QVERIFY(!debugLines.isEmpty());
    // The last debug line names the fitting method that caught the error.
    QVERIFY(debugLines.last().startsWith(QStringLiteral("Error in fitOnExponential: ")));
    QVERIFY(hasFitObject());
    QVERIFY(!isFitted());
    QCOMPARE(outputText(), textBefore);
    QCOMPARE(cell(0), r2Before);

    // The unfitted object counts as no fit for both calculators.
    boxes.clear();
    w->ui->xIn->setText(QStringLiteral("1"));
    // Both calculators get valid numbers, so the only reason to refuse is the unfitted object.
    QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
    w->ui->yIn->setText(QStringLiteral("1"));
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QStringLiteral("请先进行拟合"));
    QCOMPARE(boxes[1].text, QStringLiteral("请先进行拟合"));
}

void TestFitFront::exponential2Exact()
{
    const auto xs = range(0, 0.5, 10);
    // Ten points of y = 1.5·e^(0.4x).
    setData(xs, mapped(xs, [](double x) { return 1.5 * std::exp(0.4 * x); }));
    choose(2);
    w->ui->interceptIn->setText(QStringLiteral("-1")); // not read while the box is unticked
    setFormat(3, false);
    fit();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    QCOMPARE(w->fit_nonl_func.value_or(QString()), QStringLiteral("a * np.exp(b * x)"));
    QCOMPARE(cell(1), QStringLiteral("1.500"));
    QCOMPARE(cell(2), QStringLiteral("0.400"));
    QVERIFY(outputText().contains(QStringLiteral("\n[Formula]\ny = 1.500 * e^(0.400 * x)\n")));
}

void TestFitFront::exponential2FixedA()
{
    const auto xs = range(0, 0.5, 10);
    setData(xs, mapped(xs, [](double x) { return 2 * std::exp(-0.35 * x); }));
    choose(2);
    w->ui->interceptCheck->setChecked(true);
    w->ui->interceptIn->setText(QStringLiteral(" 2 "));
    setFormat(3, false);
    fit();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    // The fixed a is written into the model text as "2.0" in place of a.
    QCOMPARE(w->fit_nonl_func.value_or(QString()), QStringLiteral("2.0 * np.exp(b * x)"));
    // With a fixed a the fit object holds b alone.
    const QStringList coefficientLines = debugLines.filter(QStringLiteral("Fitted coefficients: [-0.3"));
    QCOMPARE(coefficientLines.size(), 1);
    QVERIFY(!coefficientLines[0].contains(QLatin1Char(',')));
    // Three rows: r2, the fixed a shown as a result, and the fitted b.
    QCOMPARE(w->ui->outputTable->rowCount(), 3);
    QCOMPARE(rowName(1), QStringLiteral("a"));
    QCOMPARE(cell(1), QStringLiteral("2.000"));
    QCOMPARE(rowName(2), QStringLiteral("b"));
    QCOMPARE(cell(2), QStringLiteral("-0.350"));
    QCOMPARE(outputText(), QStringLiteral("[R²]\nr2 = 1.000\n"
                                          "[Formula]\ny = 2.000 * e^(-0.350 * x)\n"
                                          "[Python]\ny = 2.000 * math.exp(-0.350 * x)\n"
                                          "[C/C++/Fortran]\ny = 2.000 * exp(-0.350 * x)\n"
                                          "[PowerShell]\n$y = 2.000 * [math]::exp(-0.350 * $x)\n"));

    // The fit object holds b alone; evaluating uses the fixed a in its model.
    w->ui->xIn->setText(QStringLiteral("0"));
    QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
    // At x = 0 the model gives 2·e^0 = 2, which shows with 3 decimals as 2.000.
    QCOMPARE(w->ui->yOut->text(), QStringLiteral("2.000"));
}

void TestFitFront::exponential2Refusals_data()
{
    QTest::addColumn<std::vector<double>>("ys");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<QString>("intercept");
    QTest::addColumn<QString>("text");
    // Number of debug lines logged before the refusal: 0 when y is refused, 2 (xList and yList)
    // when the intercept is refused, so y is checked first.
    QTest::addColumn<int>("dataLines");

    const std::vector<double> positive{1, 2, 3};
    // The y check applies with the box unticked too, and an empty intercept is not read then.
    QTest::newRow("zero y") << std::vector<double>{1, 0, 3} << false << "" << "因变量必须大于0" << 0;
    QTest::newRow("negative y, fixed") << std::vector<double>{1, 2, -3} << true << "2" << "因变量必须大于0" << 0;
    QTest::newRow("start text 0.0") << positive << true << "0.0" << "截距必须大于0" << 2;
    QTest::newRow("negative") << positive << true << "-1" << "截距必须大于0" << 2;
    // inf gets the same text as 0 and -1, while nan gets the same text as letters and the empty
    // field.
    QTest::newRow("inf") << positive << true << "inf" << "截距必须大于0" << 2;
    QTest::newRow("nan") << positive << true << "nan" << "截距必须输入数字" << 2;
    QTest::newRow("letters") << positive << true << "abc" << "截距必须输入数字" << 2;
    QTest::newRow("empty") << positive << true << "" << "截距必须输入数字" << 2;
}

void TestFitFront::exponential2Refusals()
{
    QFETCH(std::vector<double>, ys);
    QFETCH(bool, fixed);
    QFETCH(QString, intercept);
    const FitObject before = w->fit_class;
    const auto modelTextBefore = w->fit_nonl_func;
    setData({1, 2, 3}, ys);
    choose(2);
    // fixed is false only in the first row, where the y check must fire without the intercept
    // being read.
    w->ui->interceptCheck->setChecked(fixed);
    w->ui->interceptIn->setText(intercept);
    fit();
    QCOMPARE(onlyBox().title, inputTitle);
    QTEST(onlyBox().text, "text");
    QTEST(int(debugLines.size()), "dataLines");
    QVERIFY(w->fit_class == before);
    QCOMPARE(w->fit_nonl_func, modelTextBefore);
}

// ---------------------------------------------------------------- custom

void TestFitFront::customExact()
{
    const auto xs = range(0, 0.5, 10);
    // y = 2x² - 1.25, for a model with parameters a and c.
    setData(xs, mapped(xs, [](double x) { return 2 * x * x - 1.25; }));
    choose(5);
    // Leading blanks and a trailing ideographic space are trimmed before the text is stored, and
    // the capital X is taken as the variable.
    w->ui->funcInput->setText(QStringLiteral("  a*X^2 + c　"));
    setFormat(3, false);
    fit();
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    QCOMPARE(w->fit_nonl_func.value_or(QString()), QStringLiteral("a*X^2 + c"));
    QCOMPARE(rowName(1), QStringLiteral("a"));
    QCOMPARE(rowName(2), QStringLiteral("c"));
    // The custom model prints only R² and the formula; the parameter values replace a and c, and "
    // + c" becomes " -1.250" for the negative c.
    QCOMPARE(outputText(), QStringLiteral("[R²]\nr2 = 1.000\n[Formula]\ny = 2.000*X^2 -1.250\n"));
    QVERIFY(debugLines.contains(QStringLiteral("Output formula: y = 2.000*X^2 -1.250")));
}

void TestFitFront::customRefusals_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<std::vector<double>>("xs");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // True when the refusal comes after the trimmed expression is stored as the model text; a
    // blank expression is refused before that.
    QTest::addColumn<bool>("modelTextChanged");

    const std::vector<double> sorted{1, 2, 3, 4};
    QTest::newRow("blank") << "   " << sorted << inputTitle << "请先输入自定义函数" << false;
    QTest::newRow("no parameter") << "x^2" << sorted << setupTitle
                                  << "初始化失败，请检查输入数据\n\nFunction must have at least two arguments (x, *params)"
                                  << true;
    QTest::newRow("no x") << "a*b" << sorted << setupTitle
                          << "初始化失败，请检查输入数据\n\nThe expression must contain the independent variable x"
                          << true;
    QTest::newRow("unsorted x") << "a*x" << std::vector<double>{1, 3, 2, 4} << setupTitle
                                << "初始化失败，请检查输入数据\n\nx_data must be sorted in ascending or descending order."
                                << true;
}

void TestFitFront::customRefusals()
{
    QFETCH(QString, expression);
    QFETCH(std::vector<double>, xs);
    QFETCH(bool, modelTextChanged);
    const FitObject before = w->fit_class;
    const auto modelTextBefore = w->fit_nonl_func;
    const QString textBefore = outputText();
    // Four points of y so the unsorted row fails only on its x order.
    setData(xs, {1, 2, 3, 4});
    choose(5);
    w->ui->funcInput->setText(expression);
    fit();
    QTEST(onlyBox().title, "title");
    QTEST(onlyBox().text, "text");
    QVERIFY(w->fit_class == before);
    QCOMPARE(outputText(), textBefore);
    if (modelTextChanged)
        QCOMPARE(w->fit_nonl_func.value_or(QString()), expression.trimmed());
    else
        QCOMPARE(w->fit_nonl_func, modelTextBefore);
}

void TestFitFront::customWithoutR2ShowsFitFailure()
{
    // a*exp(b) fits, but gives one value for every x: R² cannot be computed.
    const QString textBefore = outputText();
    // Constant y data with an expression that does not depend on x.
    setData({1, 2, 3, 4}, {2, 2, 2, 2});
    choose(5);
    w->ui->funcInput->setText(QStringLiteral("a*exp(b)"));
    fit();
    QCOMPARE(onlyBox().title, fitTitle);
    QVERIFY(onlyBox().text.startsWith(QStringLiteral("拟合失败，请检查输入数据\n\n")));
    // The R² failure is reported through the same fit error box, logged from the custom fitting
    // method.
    QVERIFY(debugLines.last().startsWith(QStringLiteral("Error in fitOnCustom: ")));
    QCOMPARE(outputText(), textBefore);
}

// ---------------------------------------------------------------- model copies

void TestFitFront::earlierFitKeepsItsModel()
{
    // Twelve points of y = 1 + 2·e^(0.3x), fitted with 6 decimals for the later comparison.
    const auto xs = range(0, 0.5, 12);
    setData(xs, mapped(xs, [](double x) { return 1 + 2 * std::exp(0.3 * x); }));
    choose(1);
    setFormat(6, false);
    fit();
    QVERIFY(boxes.isEmpty());
    // Copy of the variant, used below to check that the same fit object is still current.
    const FitObject exponential = w->fit_class;

    // A power attempt that stops at set-up: its text is the window's model
    // text now, but the current fit still evaluates a + b·e^(c·x).
    setData({1, 3, 2}, {1, 2, 3});
    choose(4);
    fit();
    QCOMPARE(onlyBox().title, setupTitle);
    QCOMPARE(w->fit_nonl_func.value_or(QString()), QStringLiteral("a * x**b"));
    QVERIFY(w->fit_class == exponential);

    boxes.clear();
    w->ui->xIn->setText(QStringLiteral("2"));
    QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
    QVERIFY(boxes.isEmpty());
    // At x = 2 the model gives 1 + 2·e^0.6; the expected text is built with the engine's own
    // formatter, 6 decimals and no exponent.
    QCOMPARE(w->ui->yOut->text(), QString::fromStdString(fitcore::displayText(1 + 2 * std::exp(0.6), 6, false)));
}

// ---------------------------------------------------------------- result table

void TestFitFront::resultTableErrorsLeaveItReadOnly()
{
    // Values with no names, and two names for one value, both throw; after each throw the table
    // must still be read-only.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, w->updateOutputTable(0.5, std::nullopt, std::vector<double>{1.0}));
    QVERIFY(!w->ui->outputTable->is_editable());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             w->updateOutputTable(0.5, QStringList{"a", "b"}, std::vector<double>{1.0}));
    QVERIFY(!w->ui->outputTable->is_editable());
    // Row 0 holds nothing, so no part of a result was written before the throw.
    QCOMPARE(cell(0), QString()); // nothing of a result is left
}

void TestFitFront::resultTableShapes()
{
    CleverTableWidget *table = w->ui->outputTable;
    // More columns than one, as after a transpose: one column is left.
    table->setColumnCount(3);
    setFormat(6, true);
    w->updateOutputTable(0.987654321, QStringList{"a", "b", "c"}, std::vector<double>{1.5, -2.25, 0.3});
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->rowCount(), 4);
    // 0.987654321 in scientific notation with 6 decimals reads 9.876543e-01, and -2.25 reads
    // -2.250000e+00.
    QCOMPARE(cell(0), QStringLiteral("9.876543e-01"));
    QCOMPARE(rowName(3), QStringLiteral("c"));
    QCOMPARE(cell(2), QStringLiteral("-2.250000e+00"));
    QVERIFY(!table->is_editable());

    setFormat(6, false);
    // Empty names and values leave only the r2 row, here in fixed notation.
    w->updateOutputTable(0.987654321, QStringList{}, std::vector<double>{});
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(cell(0), QStringLiteral("0.987654"));

    // Names without values after a polynomial fit: a0.. from the fit's params.
    setData({1, 2, 3}, {2, 4, 6});
    choose(0);
    w->ui->numberSpin->setValue(1);
    fit();
    setFormat(0, false);
    // Data y = 2x give a1 = 2, which shows as "2" with 0 decimals, under names a0 and a1 from the
    // fit rather than p and q.
    w->updateOutputTable(1.0, QStringList{"p", "q"});
    QCOMPARE(rowName(1), QStringLiteral("a0"));
    QCOMPARE(rowName(2), QStringLiteral("a1"));
    QCOMPARE(cell(2), QStringLiteral("2"));

    // The sign of negative zero is kept in fixed notation.
    const auto item = w->createFormattedItem(-0.0, false, 3);
    QCOMPARE(item->text(), QStringLiteral("-0.000"));
    // nan and -inf print the same whatever the scientific flag says.
    QCOMPARE(w->createFormattedItem(std::nan(""), true, 3)->text(), QStringLiteral("nan"));
    QCOMPARE(w->createFormattedItem(-HUGE_VAL, true, 3)->text(), QStringLiteral("-inf"));
}

// ---------------------------------------------------------------- calculators

void TestFitFront::evaluate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("scientific");
    QTest::addColumn<QString>("output");

    // y = 2x + 3
    QTest::newRow("start settings") << "60.22835" << 6 << true << "1.234567e+02";
    QTest::newRow("fixed") << "60.22835" << 6 << false << "123.456700";
    QTest::newRow("0 decimals sci") << "60.22835" << 0 << true << "1e+02";
    QTest::newRow("0 decimals fixed") << "60.22835" << 0 << false << "123";
    // " 2.5 " is trimmed, giving 2 · 2.5 + 3 = 8.000.
    QTest::newRow("blanks around") << " 2.5 " << 3 << false << "8.000";
    QTest::newRow("exponent") << "1e3" << 1 << false << "2003.0";
    // 2 · 1e308 overflows to infinity, which is shown as inf rather than refused.
    QTest::newRow("overflow") << "1e308" << 2 << true << "inf";
    QTest::newRow("negative overflow") << "-1e308" << 2 << false << "-inf";
    QTest::newRow("nan") << "nan" << 2 << false << "nan";
}

void TestFitFront::evaluate()
{
    QFETCH(QString, input);
    QFETCH(int, decimals);
    QFETCH(bool, scientific);
    setData({0, 1, 2, 3}, {3, 5, 7, 9});
    choose(0);
    w->ui->numberSpin->setValue(1);
    // Degree 1 with the intercept fixed at 3.
    w->ui->interceptCheck->setChecked(true);
    w->ui->interceptIn->setText(QStringLiteral("3"));
    fit();
    QVERIFY(boxes.isEmpty());
    // Exact line: evaluate with exact coefficients to keep the digits sure.
    std::get<std::shared_ptr<fitcore::LinearFit>>(w->fit_class)->params = {2.0, 3.0};
    setFormat(decimals, scientific);
    w->ui->xIn->setText(input);
    debugLines.clear();
    QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
    QVERIFY(boxes.isEmpty());
    QTEST(w->ui->yOut->text(), "output");
    // One debug line per calculation, starting with the x.
    QCOMPARE(debugLines.size(), 1);
    QVERIFY(debugLines[0].startsWith(QStringLiteral("X: ")));
}

void TestFitFront::evaluateChecks()
{
    // No fit and an empty line: the fit message comes first.
    w->fit_class = std::monostate{};
    w->ui->xIn->clear();
    w->ui->yIn->clear();
    QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QStringLiteral("请先进行拟合"));
    QCOMPARE(boxes[1].text, QStringLiteral("请先进行拟合"));

    setData({1, 2, 3}, {2, 4, 6});
    choose(0);
    w->ui->numberSpin->setValue(1);
    fit();
    // An empty field, a decimal comma and a number with a unit are each refused by both
    // calculators.
    for (const QString &bad : {QStringLiteral(""), QStringLiteral("1,5"), QStringLiteral("2 kg")}) {
        boxes.clear();
        w->ui->yOut->setText(QStringLiteral("kept"));
        w->ui->xIn->setText(bad);
        QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
        w->ui->yIn->setText(bad);
        QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].title, inputTitle);
        QCOMPARE(boxes[0].text, QStringLiteral("请输入有效的数字"));
        QCOMPARE(boxes[1].text, QStringLiteral("请输入有效的数字"));
        // A refused input leaves the previous answer in place.
        QCOMPARE(w->ui->yOut->text(), QStringLiteral("kept"));
    }
}

void TestFitFront::evaluateFailureClearsOutput()
{
    // y = 2·x^-0.5 has no value at x = 0.
    const auto xs = range(1, 1, 8);
    // The power fit gives a = 2, b = -0.5, so x = 4 gives 2/2 = 1.
    setData(xs, mapped(xs, [](double x) { return 2 / std::sqrt(x); }));
    choose(4);
    fit();
    QVERIFY(boxes.isEmpty());
    w->ui->xIn->setText(QStringLiteral("4"));
    QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
    QVERIFY(!w->ui->yOut->text().isEmpty());
    w->ui->xIn->setText(QStringLiteral("0"));
    QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
    QCOMPARE(onlyBox().title, inputTitle);
    QCOMPARE(onlyBox().text, QStringLiteral("解不存在"));
    // A failed evaluation clears the y output instead of leaving the answer for x = 4.
    QCOMPARE(w->ui->yOut->text(), QString());
}

void TestFitFront::solveSeveralRoots()
{
    // y = (x − 2)² + 1 has y = 2 at x = 1 and x = 3.
    const auto xs = range(0, 0.5, 9);
    setData(xs, mapped(xs, [](double x) { return (x - 2) * (x - 2) + 1; }));
    choose(0);
    w->ui->numberSpin->setValue(2);
    fit();
    auto poly = std::get<std::shared_ptr<fitcore::LinearFit>>(w->fit_class);
    // Highest degree first: x² - 4x + 5, the expanded form of (x - 2)² + 1.
    poly->params = {1.0, -4.0, 5.0};
    setFormat(6, true);
    w->ui->yIn->setText(QStringLiteral("2"));
    debugLines.clear();
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QVERIFY(boxes.isEmpty());
    // The roots are joined with ", " in no fixed order, so each is looked up.
    const QStringList texts = w->ui->xOut->text().split(QStringLiteral(", "));
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.contains(QStringLiteral("1.000000e+00")));
    QVERIFY(texts.contains(QStringLiteral("3.000000e+00")));
    QCOMPARE(debugLines.size(), 1);
    QVERIFY(debugLines[0] == QStringLiteral("X: [1.0, 3.0], Y: 2.0")
            || debugLines[0] == QStringLiteral("X: [3.0, 1.0], Y: 2.0"));

    // Degree 1: one solution, shown alone.
    poly->params = {2.0, 1.0};
    w->ui->yIn->setText(QStringLiteral("5"));
    debugLines.clear();
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QCOMPARE(w->ui->xOut->text(), QStringLiteral("2.000000e+00"));
    QCOMPARE(debugLines.value(0), QStringLiteral("X: 2.0, Y: 5.0"));
}

void TestFitFront::solveNoSolution()
{
    setData({0, 1, 2, 3}, {1, 2, 5, 10});
    choose(0);
    w->ui->numberSpin->setValue(2);
    fit();
    auto poly = std::get<std::shared_ptr<fitcore::LinearFit>>(w->fit_class);

    // Below the minimum of x² + 1: only complex roots.
    poly->params = {1.0, 0.0, 1.0};
    w->ui->xOut->setText(QStringLiteral("stale"));
    w->ui->yIn->setText(QStringLiteral("0"));
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QCOMPARE(onlyBox().title, inputTitle);
    QCOMPARE(onlyBox().text, QStringLiteral("解不存在"));
    // The stale x is cleared when no real root exists.
    QCOMPARE(w->ui->xOut->text(), QString());

    // A constant polynomial has no root at all.
    boxes.clear();
    // Highest degree first, this is the constant 4, which never equals 3.
    poly->params = {0.0, 0.0, 4.0};
    w->ui->yIn->setText(QStringLiteral("3"));
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QCOMPARE(onlyBox().text, QStringLiteral("解不存在"));
}

void TestFitFront::solveNonLinear()
{
    // y = 2·x^0.5 reaches 4 at x = 4.
    const auto xs = range(1, 1, 8);
    setData(xs, mapped(xs, [](double x) { return 2 * std::sqrt(x); }));
    choose(4);
    fit();
    // Set after the fit: the format is read when the calculator runs, not when fitting.
    setFormat(3, false);
    w->ui->yIn->setText(QStringLiteral("4"));
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QVERIFY(boxes.isEmpty());
    QCOMPARE(w->ui->xOut->text(), QStringLiteral("4.000"));

    // A y beyond the data y is still solved; the only sign is the engine's warning.
    std::vector<std::string> warnings;
    // The previous sink is kept and restored below, before the lambda's reference to the local
    // vector goes out of scope.
    const fitcore::WarningSink previous =
        fitcore::setWarningSink([&](fitcore::WarningKind, const std::string &m) { warnings.push_back(m); });
    w->ui->yIn->setText(QStringLiteral("10"));
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QVERIFY(boxes.isEmpty());
    // Solving 2·√x = 10 gives x = 5² = 25.
    QCOMPARE(w->ui->xOut->text(), QStringLiteral("25.000"));
    QCOMPARE(warnings, std::vector<std::string>{"y value 10.0 is out of range."});

    // 2·√x never reaches -1: no stale x stays beside the asked y.
    w->ui->yIn->setText(QStringLiteral("-1"));
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    fitcore::setWarningSink(previous);
    QCOMPARE(onlyBox().title, inputTitle);
    QCOMPARE(onlyBox().text, QStringLiteral("解不存在"));
    QCOMPARE(w->ui->xOut->text(), QString());
}

void TestFitFront::answersGoWithTheirFit_data()
{
    QTest::addColumn<std::vector<double>>("xs");
    QTest::addColumn<std::vector<double>>("ys");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("boxTitle");
    // True when the earlier answers must be cleared because the fit object was replaced.
    QTest::addColumn<bool>("cleared");

    using Doubles = std::vector<double>;
    const auto xs = range(1, 1, 6);
    const auto squares = mapped(xs, [](double x) { return x * x; });
    // A fit object that replaced the earlier one, fitted or not.
    QTest::newRow("new fit") << xs << squares << 0 << "" << "" << true;
    QTest::newRow("another model") << xs << squares << 4 << "" << "" << true;
    // Two points for three parameters: a new object is created but left unfitted.
    QTest::newRow("fit fails") << Doubles{1, 2} << Doubles{3, 5} << 1 << "" << fitTitle << true;
    QTest::newRow("R² fails") << Doubles{1, 2, 3, 4} << Doubles{2, 2, 2, 2} << 5 << "a*exp(b)" << fitTitle << true;
    // The earlier fit is still current: its answers still hold.
    QTest::newRow("set-up fails") << Doubles{1, 3, 2} << Doubles{1, 2, 3} << 0 << "" << setupTitle << false;
    // Empty data are refused at dispatch, before any fit object is made.
    QTest::newRow("input refused") << Doubles{} << Doubles{} << 0 << "" << inputTitle << false;
}

void TestFitFront::answersGoWithTheirFit()
{
    QFETCH(std::vector<double>, xs);
    QFETCH(std::vector<double>, ys);
    QFETCH(int, model);
    QFETCH(QString, expression);
    QFETCH(QString, boxTitle);
    QFETCH(bool, cleared);

    // y = 2x + 3: y at 1 and x at 7 are both answered.
    setData({0, 1, 2, 3}, {3, 5, 7, 9});
    choose(0);
    w->ui->numberSpin->setValue(1);
    setFormat(3, false);
    fit();
    // x = 1 gives y = 5, and y = 7 gives x = (7 - 3) / 2 = 2.
    w->ui->xIn->setText(QStringLiteral("1"));
    QTest::mouseClick(w->ui->calcYOut, Qt::LeftButton);
    w->ui->yIn->setText(QStringLiteral("7"));
    QTest::mouseClick(w->ui->calcXOut, Qt::LeftButton);
    QVERIFY(boxes.isEmpty());
    QCOMPARE(w->ui->yOut->text(), QStringLiteral("5.000"));
    QCOMPARE(w->ui->xOut->text(), QStringLiteral("2.000"));

    setData(xs, ys);
    choose(model);
    // The degree matters only for the polynomial rows; the expression only for the custom row.
    w->ui->numberSpin->setValue(2);
    w->ui->funcInput->setText(expression);
    fit();
    // boxes.value(0) gives a default Box with an empty title when no box was shown, which matches
    // the successful rows.
    QCOMPARE(boxes.value(0).title, boxTitle);
    QCOMPARE(w->ui->yOut->text(), cleared ? QString() : QStringLiteral("5.000"));
    QCOMPARE(w->ui->xOut->text(), cleared ? QString() : QStringLiteral("2.000"));
    // What the user typed stays.
    QCOMPARE(w->ui->xIn->text(), QStringLiteral("1"));
    QCOMPARE(w->ui->yIn->text(), QStringLiteral("7"));
}

// Generates main, which builds the application the Widget needs and runs the private slots in
// declaration order.
QTEST_MAIN(TestFitFront)
#include "test_fitfront.moc"
