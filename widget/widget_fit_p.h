#pragma once
// Shared pieces of the fit front end's source files: the current fit's
// parameters, the result number format and the fit failure boxes.

#include "widget/fitformulas.h"
#include "widget/widget.h"

#include "sheetgriditem/celltext.h"

#include <QString>

#include <string>
#include <vector>

namespace fitfront {

// The fitted parameters of the current fit; nullptr when there is no fit
// object or it has not been fitted.
const std::vector<double> *currentParams(const Widget &window);

// Makes `fit` the window's current fit. The calculators' answers belong to
// the fit they were computed from, so both answer fields are emptied.
void setCurrentFit(Widget &window, FitObject fit);

// Decimals and notation of result texts as the output tab sets them now.
fitformulas::NumberFormat outputFormat(const Widget &window);

// Debug lines: plain English, no added quotes.
using celltext::debugLine;
using celltext::listText;
using celltext::numberText;

// The fixed text is translated first and the engine message inserted after,
// so the catalogue can match it whatever the message says.
// "初始化错误" / "初始化失败，请检查输入数据\n\n" + message.
void showSetupFailure(Widget &window, const std::string &message);
// "拟合错误" / "拟合失败，请检查输入数据\n\n" + message, then the debug line
// "Error in <method>: " + message.
void showFitFailure(Widget &window, const char *method, const std::string &message);

// A warning box with a title and text translated in the window's context.
void showWarning(Widget &window, const QString &title, const QString &text);

// Clears and fills the output text box with a plain text.
void showResultText(Widget &window, const QString &text);

} // namespace fitfront
