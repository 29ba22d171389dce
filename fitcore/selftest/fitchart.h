#pragma once
// Chart of one fit for the self-test: data as markers, fitted values as a line.

#include <string>
#include <vector>

// Shows the chart and returns when the user closes it; with the environment
// variable KURVIX_NO_WAIT=1 it renders the chart once and returns at once.
void showFitChart(const std::string &title, const std::vector<double> &x, const std::vector<double> &y,
                  const std::vector<double> &fitted);
