// Non-linear fits of NIST's certified non-linear regression data sets, each
// model written in the expression language and built with from_expr.
#include <QtTest>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "fitcore/errors.h"
#include "fitcore/nonlinearfit.h"
#include "fitcore/numtext.h"
#include "nistdata.h"
#include "warningcapture.h"

namespace {

// Directory of the .dat files. Each file holds the model text, the parameter lines and the data
// block that readProblem parses.
const std::string kDir = std::string(KURVIX_SOURCE_DIR) + "/tests/fitcore/nist/nls/";

using nistdata::parseNumber;

// Everything read from one .dat file. names, start1, start2 and certified are parallel, with one
// entry per parameter in the file's order; x and y come from the data block.
struct NistProblem
{
    std::string model;                // in the expression language
    std::vector<std::string> names;   // b1 … bk
    std::vector<double> start1, start2, certified;
    std::vector<double> x, y;
};

std::string trim(const std::string &s)
{
    // Strips spaces, tabs and carriage returns at both ends, so CRLF files parse like LF files.
    // Example: "  y = b1 \r" becomes "y = b1", and a line of only blanks becomes empty.
    const auto b = s.find_first_not_of(" \t\r");
    const auto e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string &line)
{
    // Splits on any run of whitespace, so columns padded with several spaces give one word each.
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

bool isNameChar(char c)
{
    // The cast to unsigned char is needed because std::isalnum is undefined for negative char
    // values other than EOF.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// NIST writes exp[...] with brackets and pi as a constant.
std::string translateModel(std::string text)
{
    // Brackets become parentheses first. Then every "pi" that is not part of a longer name becomes
    // the call pi(). Example: "exp[-pi*x]" becomes "exp(-pi()*x)", while "pix" or "b1pi" are left
    // as they are.
    std::replace(text.begin(), text.end(), '[', '(');
    std::replace(text.begin(), text.end(), ']', ')');
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool word = text.compare(i, 2, "pi") == 0 && (i == 0 || !isNameChar(text[i - 1])) &&
                          (i + 2 >= text.size() || !isNameChar(text[i + 2]));
        if (word) {
            out += "pi()";
            // Skips the 'i' already written as part of "pi()"; the loop's own increment then moves
            // past it.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "y = …" or "y  = …" opens the model; a trailing "+ e" closes it.
bool opensModel(const std::string &trimmed)
{
    // "y = b1*x" and "y=b1*x" open a model, while "yb = 1" and a lone "y" do not, because the
    // first non-space after the y must be '='.
    if (trimmed.empty() || trimmed[0] != 'y')
        return false;
    const auto rest = trimmed.find_first_not_of(' ', 1);
    return rest != std::string::npos && trimmed[rest] == '=';
}

bool closesModel(const std::string &trimmed)
{
    // "b1*x  +  e" and "b1*x+e" close a model. A lone "e" does not, since the search for the
    // character before it lands on the e itself.
    if (trimmed.empty() || trimmed.back() != 'e')
        return false;
    const auto before = trimmed.find_last_not_of(' ', trimmed.size() - 2);
    return before != std::string::npos && trimmed[before] == '+';
}

// lines is taken by value and trimmed in place, so every later test sees trimmed text. The model
// starts at the first opening line after "Model:" and runs until a closing line. If no line closes
// it, every remaining line is joined. Parts are joined with a space so that a model split across
// lines does not run two words together.
NistProblem readProblem(std::vector<std::string> lines)
{
    for (std::string &line : lines)
        line = trim(line);

    NistProblem p;
    std::size_t i = 0;
    while (i < lines.size() && !lines[i].starts_with("Model:"))
        ++i;
    while (i < lines.size() && !opensModel(lines[i]))
        ++i;
    std::string model;
    for (; i < lines.size(); ++i) {
        std::string part = lines[i];
        if (opensModel(part))
            part = part.substr(part.find('=') + 1);
        const bool last = closesModel(part);
        if (last)
            part = part.substr(0, part.find_last_of('+'));
        model += ' ' + trim(part);
        if (last)
            break;
    }
    p.model = translateModel(trim(model));

    std::vector<std::pair<double, double>> points;
    bool inData = false;
    // A second pass from the top of the file. Parameter lines are recognised only before the data
    // header, because once inData is set every line goes to the first branch.
    for (const auto &line : lines) {
        const auto w = words(line);
        if (inData) {
            if (w.size() == 2)
                points.emplace_back(parseNumber(w[1]), parseNumber(w[0]));
        } else if (w == std::vector<std::string>{"Data:", "y", "x"}) {
            inData = true;
        } else if (w.size() == 6 && w[0].size() > 1 && w[0][0] == 'b' && w[1] == "=") {
            p.names.push_back(w[0]);
            p.start1.push_back(parseNumber(w[2]));
            p.start2.push_back(parseNumber(w[3]));
            p.certified.push_back(parseNumber(w[4]));
        }
    }
    nistdata::appendSortedByX(std::move(points), p.x, p.y);
    return p;
}

// Correct significant digits; the certificate carries 11.
double lre(double estimate, double certified)
{
    // Example: 2.0002 against 2 gives an error of 1e-4 and so 4.0 digits. With a certified zero, a
    // nonzero estimate gives an infinite error and clamps to 0.
    const double err = std::abs(estimate - certified) / std::abs(certified);
    // Catches NaN, for which every comparison is false. This happens with a NaN estimate, or with
    // zero estimated against a certified zero.
    if (!(err >= 0.0))
        return 0.0;
    return err == 0.0 ? 11.0 : std::clamp(-std::log10(err), 0.0, 11.0);
}

// Minimum digits over the parameters, or -1 when the fit fails; `detail` gets the per-parameter digits.
double fitDigits(const NistProblem &p, const std::vector<double> &start, std::string &detail)
{
    // from_expr runs outside the try, so a model text that cannot be built throws out of fitDigits
    // instead of counting as a failed fit.
    fitcore::NonLinearFit fit = fitcore::NonLinearFit::from_expr(p.x, p.y, p.model, start);
    std::vector<double> params;
    try {
        params = fit.fit();
    } catch (const fitcore::Error &e) {
        detail = std::string("failed: ") + e.what();
        return -1.0;
    }
    double worst = 11.0;
    detail.clear();
    for (std::size_t k = 0; k < params.size(); ++k) {
        // Pairing params[k] with certified[k] relies on from_expr listing the parameters in
        // certificate order, which dataSet checks before fitting.
        const double d = lre(params[k], p.certified[k]);
        worst = std::min(worst, d);
        if (k)
            detail += ' ';
        detail += fitcore::displayText(d, 1, false);
    }
    return worst;
}

} // namespace

class TestNistNls : public QObject
{
    Q_OBJECT
private slots:
    void dataSet_data()
    {
        // Each row's name is the file name, so the log and any failure name the data set.
        QTest::addColumn<QString>("file");
        // Every data set of the suite, named, so that one missing fails as itself.
        QTest::newRow("Bennett5.dat") << QStringLiteral("Bennett5.dat");
        QTest::newRow("BoxBOD.dat") << QStringLiteral("BoxBOD.dat");
        QTest::newRow("Chwirut1.dat") << QStringLiteral("Chwirut1.dat");
        QTest::newRow("Chwirut2.dat") << QStringLiteral("Chwirut2.dat");
        QTest::newRow("DanWood.dat") << QStringLiteral("DanWood.dat");
        QTest::newRow("ENSO.dat") << QStringLiteral("ENSO.dat");
        QTest::newRow("Eckerle4.dat") << QStringLiteral("Eckerle4.dat");
        QTest::newRow("Gauss1.dat") << QStringLiteral("Gauss1.dat");
        QTest::newRow("Gauss2.dat") << QStringLiteral("Gauss2.dat");
        QTest::newRow("Gauss3.dat") << QStringLiteral("Gauss3.dat");
        QTest::newRow("Hahn1.dat") << QStringLiteral("Hahn1.dat");
        QTest::newRow("Kirby2.dat") << QStringLiteral("Kirby2.dat");
        QTest::newRow("Lanczos1.dat") << QStringLiteral("Lanczos1.dat");
        QTest::newRow("Lanczos2.dat") << QStringLiteral("Lanczos2.dat");
        QTest::newRow("Lanczos3.dat") << QStringLiteral("Lanczos3.dat");
        QTest::newRow("MGH09.dat") << QStringLiteral("MGH09.dat");
        QTest::newRow("MGH10.dat") << QStringLiteral("MGH10.dat");
        QTest::newRow("MGH17.dat") << QStringLiteral("MGH17.dat");
        QTest::newRow("Misra1a.dat") << QStringLiteral("Misra1a.dat");
        QTest::newRow("Misra1b.dat") << QStringLiteral("Misra1b.dat");
        QTest::newRow("Misra1c.dat") << QStringLiteral("Misra1c.dat");
        QTest::newRow("Misra1d.dat") << QStringLiteral("Misra1d.dat");
        QTest::newRow("Rat42.dat") << QStringLiteral("Rat42.dat");
        QTest::newRow("Rat43.dat") << QStringLiteral("Rat43.dat");
        QTest::newRow("Thurber.dat") << QStringLiteral("Thurber.dat");
    }
    void dataSet()
    {
        QFETCH(QString, file);
        const std::string path = kDir + file.toStdString();
        const auto lines = nistdata::readLines(path);
        QVERIFY2(lines, ("cannot read " + path).c_str());
        const NistProblem p = readProblem(*lines);
        QVERIFY(!p.names.empty());
        QVERIFY(!p.x.empty());
        QCOMPARE(p.start1.size(), p.names.size());

        // Built without a start, only to read its argument list before any fit; fitDigits indexes
        // the certificate by the same positions.
        fitcore::NonLinearFit probe = fitcore::NonLinearFit::from_expr(p.x, p.y, p.model);
        std::vector<std::string> expected{"x"};
        expected.insert(expected.end(), p.names.begin(), p.names.end());
        QCOMPARE(probe.args(), expected); // b1 … bk in certificate order

        WarningCapture cap;
        std::string detail1, detail2;
        // Both starts are fitted and both results logged, with the warnings the fits raise held in
        // cap.
        const double digits1 = fitDigits(p, p.start1, detail1);
        const double digits2 = fitDigits(p, p.start2, detail2);
        qInfo().noquote() << file << "model:" << p.model.c_str();
        qInfo().noquote() << file << "start 1 digits:" << detail1.c_str() << "| start 2 digits:" << detail2.c_str();
        Q_UNUSED(digits1);
        // Start 2 must give at least three correct digits in every parameter. A failed fit returns
        // -1 and fails here, with its error text in the message.
        QVERIFY2(digits2 >= 3.0, ("start 2: " + detail2).c_str());
    }
};

QTEST_APPLESS_MAIN(TestNistNls)
#include "test_nist_nls.moc"
