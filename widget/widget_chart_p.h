#pragma once
// Shared by the chart's source files only: the data plot that reports whether
// it drew, and the guard that keeps exceptions inside the chart's slots.

#include <functional>

class Widget;

namespace chartdetail {

// Draws xList/yList as the data series; false when it refused with a warning
// and left the chart untouched.
bool plotData(Widget &w);

// Runs a slot body; an exception that escapes it is shown as a warning box
// instead of leaving the slot.
void guardChartSlot(Widget &w, const std::function<void()> &body) noexcept;

} // namespace chartdetail
