// Polynomial fits of NIST's certified linear regression data sets: the number
// of correct significant digits of every coefficient must not fall below what
// the extended-precision solve reaches. That is, within a tenth or two, the
// exact least-squares solution of the data as read into doubles; the rounding
// of the data themselves caps Norris, Pontius and Wampler2.
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <sstream>
#include <string>

#include "fitcore/linearfit.h"
#include "fitcore/numtext.h"
#include "nistdata.h"
#include "warningcapture.h"

namespace {

// Root of the certified.txt file and of one CSV per data set; KURVIX_SOURCE_DIR must be defined as
// a macro at compile time or the file does not build.
const std::string kDir = std::string(KURVIX_SOURCE_DIR) + "/tests/fitcore/nist/lls/";

using nistdata::parseNumber;

// One entry of certified.txt: the polynomial degree, whether the constant is held at zero, and the
// certified coefficients. The test requires coeffs to have as many entries as the fit returns, so
// the constant stays in the list even when it is fixed.
struct Certified
{
    int degree = 0;
    bool noIntercept = false;
    std::vector<double> coeffs; // constant first
};

// Each line that is neither empty nor starting with '#' reads as name, degree, intercept flag, R²
// and then the coefficients. The R² word is read and dropped. Only a flag of exactly "0" marks a
// fit through the origin. A repeated name replaces the earlier entry, and a degree that is not an
// integer makes std::stoi throw out of the test slot.
std::map<std::string, Certified> readCertified(const std::vector<std::string> &lines)
{
    std::map<std::string, Certified> out;
    for (const std::string &line : lines) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string name, degree, intercept, r2, value;
        words >> name >> degree >> intercept >> r2;
        Certified c;
        c.degree = std::stoi(degree);
        c.noIntercept = intercept == "0";
        while (words >> value)
            c.coeffs.push_back(parseNumber(value));
        out[name] = c;
    }
    return out;
}

// The first line is a header and is skipped. Of the rest, only lines with a comma count, with x
// before it and y after it, so "1.5,2.25" gives x 1.5 and y 2.25 and blank lines drop out. The
// pairs are then handed to nistdata::appendSortedByX, which writes x and y.
void readCsv(const std::vector<std::string> &lines, std::vector<double> &x, std::vector<double> &y)
{
    std::vector<std::pair<double, double>> points;
    for (std::size_t i = 1; i < lines.size(); ++i) { // after the header
        const std::string &line = lines[i];
        const auto comma = line.find(',');
        if (comma == std::string::npos)
            continue;
        points.emplace_back(parseNumber(line.substr(0, comma)), parseNumber(line.substr(comma + 1)));
    }
    nistdata::appendSortedByX(std::move(points), x, y);
}

// Correct significant digits; 15 when equal to the last bit.
double lre(double estimate, double certified)
{
    // Uses the relative error, or the absolute error when the certified value is zero, because
    // dividing by zero would give infinity or NaN. Example: 0.99999 against 1 gives an error of
    // about 1e-5 and so about 5.0 digits.
    const double err = certified == 0.0 ? std::abs(estimate) : std::abs(estimate - certified) / std::abs(certified);
    if (err == 0.0)
        return 15.0;
    // Any error under 1e-15 is capped at 15. There is no lower bound: an error of 10 times the
    // certified value gives -1.
    return std::min(15.0, -std::log10(err));
}

} // namespace

// QtTest runs dataSet once for each row that dataSet_data adds, and each row fails or passes on
// its own.
class TestNistLls : public QObject
{
    Q_OBJECT
private slots:
    void dataSet_data()
    {
        // Each row pairs a file stem with the fewest correct digits any fitted coefficient may
        // have. The stem serves both as the key in certified.txt and as the name of the CSV.
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("minDigits");
        QTest::newRow("norris") << "norris" << 14.0;
        QTest::newRow("pontius") << "pontius" << 13.4;
        QTest::newRow("noint1") << "noint1" << 14.5;
        QTest::newRow("noint2") << "noint2" << 14.5;
        QTest::newRow("filip") << "filip" << 13.8;
        QTest::newRow("wampler1") << "wampler1" << 14.5;
        QTest::newRow("wampler2") << "wampler2" << 13.0;
        QTest::newRow("wampler3") << "wampler3" << 14.5;
        QTest::newRow("wampler4") << "wampler4" << 14.5;
        QTest::newRow("wampler5") << "wampler5" << 14.5;
    }
    void dataSet()
    {
        QFETCH(QString, name);
        QFETCH(double, minDigits);
        // certified.txt is read and parsed again for every row, so a data set missing from it
        // fails only its own row.
        const std::string certifiedPath = kDir + "certified.txt";
        const auto certifiedLines = nistdata::readLines(certifiedPath);
        QVERIFY2(certifiedLines, ("cannot read " + certifiedPath).c_str());
        const auto certified = readCertified(*certifiedLines);
        const auto it = certified.find(name.toStdString());
        QVERIFY2(it != certified.end(), "data set missing from certified.txt");
        const Certified &cert = it->second;
        std::vector<double> x, y;
        const std::string dataPath = kDir + name.toStdString() + ".csv";
        const auto dataLines = nistdata::readLines(dataPath);
        QVERIFY2(dataLines, ("cannot read " + dataPath).c_str());
        readCsv(*dataLines, x, y);
        QVERIFY(!x.empty());

        WarningCapture cap; // the intercept fits print their "Fitting" lines
        fitcore::LinearFit fit(x, y, cert.degree,
                               cert.noIntercept ? std::optional<double>(0.0) : std::nullopt);
        std::vector<double> params = fit.fit();
        std::reverse(params.begin(), params.end()); // constant first, like the certificate
        // The sizes are checked before the loop indexes cert.coeffs with the fit's indices.
        QCOMPARE(params.size(), cert.coeffs.size());

        // Starts at lre's cap, so a fit that matches every coefficient to the last bit reports 15.
        double worst = 15.0;
        QStringList digits;
        for (std::size_t i = 0; i < params.size(); ++i) {
            // The comparison with 0.0 is exact, so the fixed constant must come back as exactly
            // zero. It is kept out of worst and out of the printed digits, so that list is one
            // entry shorter than the coefficients.
            if (cert.noIntercept && i == 0) {
                QCOMPARE(params[0], 0.0); // fixed, not fitted
                continue;
            }
            const double d = lre(params[i], cert.coeffs[i]);
            worst = std::min(worst, d);
            digits << QString::fromStdString(fitcore::displayText(d, 1, false));
        }
        // The per-coefficient digits are logged for passing rows as well, so the margin over
        // minDigits can be read from the output.
        qInfo().noquote() << name << "correct digits per coefficient (constant first):" << digits.join(' ')
                          << "minimum" << fitcore::displayText(worst, 1, false).c_str();
        // The failure message shows both the reached minimum and the floor.
        QVERIFY2(worst >= minDigits, ("minimum " + fitcore::displayText(worst, 1, false) + " below " +
                                     fitcore::displayText(minDigits, 1, false)).c_str());
    }
};

QTEST_APPLESS_MAIN(TestNistLls)
#include "test_nist_lls.moc"
