#pragma once
// The self-test's three routines over its fixed data set.

void test_linear_fit();
void test_non_linear_fit();
void test_parse_expression();

// The fixed data set, printed by the main sequence.
void printDataSet();
