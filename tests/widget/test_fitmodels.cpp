// Model texts and model functions of the built-in non-linear models.

#include <QTest>

#include "widget/fitmodels.h"

#include <cmath>

// Each slot runs on its own; only texts() takes its rows from texts_data().
class TestFitModels : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void powerValues();
    void fixedAValues();
    void functionKeepsItsText();
};

void TestFitModels::texts_data()
{
    // Per row: the model's index, which texts() maps to a factory call, then the expected model
    // text and the expected variable names.
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("variables");

    // The variables begin with x, then list the free parameters in the order the text names them.
    QTest::newRow("power") << 0 << "a * x**b" << QStringList{"x", "a", "b"};
    QTest::newRow("logarithmic") << 1 << "a + b * np.log(x)" << QStringList{"x", "a", "b"};
    QTest::newRow("exponential") << 2 << "a + b * np.exp(c * x)" << QStringList{"x", "a", "b", "c"};
    QTest::newRow("exponential2") << 3 << "a * np.exp(b * x)" << QStringList{"x", "a", "b"};
    // With a fixed, its value is written into the text and a drops out of the variables, leaving
    // only x and b.
    QTest::newRow("fixed a = 2") << 4 << "2.0 * np.exp(b * x)" << QStringList{"x", "b"};
    // A small fixed value is expected in exponent form, 1e-05, in the text.
    QTest::newRow("fixed a = 0.00001") << 5 << "1e-05 * np.exp(b * x)" << QStringList{"x", "b"};
}

void TestFitModels::texts()
{
    QFETCH(int, model);
    fitmodels::ModelSpec spec;
    switch (model) {
    case 0: spec = fitmodels::power(); break;
    case 1: spec = fitmodels::logarithmic(); break;
    case 2: spec = fitmodels::exponential(); break;
    case 3: spec = fitmodels::exponential2(); break;
    case 4: spec = fitmodels::exponential2(2.0); break;
    // Index 5 lands here, as would any index above 4.
    default: spec = fitmodels::exponential2(0.00001); break;
    }
    QTEST(QString::fromStdString(spec.text), "text");
    QStringList variables;
    for (const auto &name : spec.variables)
        variables.append(QString::fromStdString(name));
    QTEST(variables, "variables");
    // The function built from the spec must report the same variable names and the same text as
    // the spec.
    const fitcore::ModelFunction function = spec.function();
    QCOMPARE(function.parameter_names(), spec.variables);
    QCOMPARE(function.text(), spec.text);
}

void TestFitModels::powerValues()
{
    const fitcore::ModelFunction f = fitmodels::power().function();
    const std::vector<double> params{2.0, 0.5};
    // With a = 2 and b = 0.5: 2 · 4^0.5 = 2 · 2 = 4.
    QCOMPARE(f.evaluate(4.0, params).toDouble(), 4.0);
    const std::vector<double> xs{1.0, 4.0, 9.0};
    // For x = 1, 4, 9 the square roots are 1, 2, 3, so the values are 2, 4, 6, which is 2 · (i +
    // 1).
    const fitcore::ElementwiseResult each = f.evaluate_each(xs, params);
    for (std::size_t i = 0; i < xs.size(); ++i)
        QCOMPARE(each.at(i), 2.0 * (static_cast<double>(i) + 1.0));
}

void TestFitModels::fixedAValues()
{
    // Only b is a parameter; a stands in the text.
    const fitcore::ModelFunction f = fitmodels::exponential2(2.0).function();
    // Only b is passed, so the value is 2 · e^(−0.35).
    const std::vector<double> params{-0.35};
    QCOMPARE(f.evaluate(1.0, params).toDouble(), 2.0 * std::exp(-0.35));
}

void TestFitModels::functionKeepsItsText()
{
    fitmodels::ModelSpec spec = fitmodels::logarithmic();
    const fitcore::ModelFunction f = spec.function();
    // The spec's text is changed only after the function was built, so the function must still
    // hold the text it was built with.
    spec.text = "a * x**b";
    const std::vector<double> params{1.0, 2.0};
    QCOMPARE(f.evaluate(1.0, params).toDouble(), 1.0); // 1 + 2·ln 1
    QCOMPARE(f.text(), std::string("a + b * np.log(x)"));
}

QTEST_APPLESS_MAIN(TestFitModels)
#include "test_fitmodels.moc"
