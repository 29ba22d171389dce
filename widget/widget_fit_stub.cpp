// Fit front end handlers that are not written yet; each does nothing.
#include "widget/widget.h"

#include "sheetgriditem/clevertablewidgetitem.h"

void Widget::onFitBtnClicked() {}
void Widget::fitOnPolynomial() {}
void Widget::fitOnExponential() {}
void Widget::fitOnExponential2() {}
void Widget::fitOnLogarithmic() {}
void Widget::fitOnPower() {}
void Widget::fitOnCustom() {}
void Widget::updateOutputTable(double, const std::optional<QStringList> &, const std::optional<std::vector<double>> &) {}
std::unique_ptr<CleverTableWidgetItem> Widget::createFormattedItem(double, bool, int) { return nullptr; }
void Widget::onCalcYOutClicked() {}
void Widget::onCalcXOutClicked() {}
