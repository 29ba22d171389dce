// Stand-alone self-test of the fitting engine: fits a fixed data set with
// both fits, prints what every step returns and shows a chart of each fit.
// The first engine error ends the run; warnings only go to the error stream.
#include <QApplication>

#include <exception>
#include <iostream>
#include <ostream>

#include "fitcore/errors.h"
#include "routines.h"

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    try {
        printDataSet();
        fitcore::output() << "----- Linear Fit Test -----" << '\n';
        test_linear_fit();
        fitcore::output() << "----- End of Linear Fit Test -----" << '\n';
        fitcore::output() << "----- Non-Linear Fit Test -----" << '\n';
        test_non_linear_fit();
        fitcore::output() << "----- End of Non-Linear Fit Test -----" << '\n';
        fitcore::output() << "----- Parse Expression Test -----" << '\n';
        test_parse_expression();
        fitcore::output() << "----- End of Parse Expression Test -----" << '\n';
    } catch (const std::exception &e) {
        fitcore::output().flush();
        std::cerr << "Self-test stopped: " << e.what() << '\n';
        return 1;
    }
    fitcore::output().flush();
    return 0;
}
