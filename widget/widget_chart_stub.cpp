// Chart handlers that are not written yet; each does nothing.
#include "widget/widget.h"

void Widget::onPlotBtnClicked() {}
void Widget::onCurveBtnClicked() {}
void Widget::onSetPlotSizeBtn() {}
void Widget::onAdjustPlotBtnClicked() {}
void Widget::onSetPlotBtnClicked() {}
void Widget::onDataColorBtnClicked() {}
void Widget::onCurveColorBtnClicked() {}
void Widget::onSavePlotBtnClicked() {}
void Widget::onCopyPlotBtnClicked() {}
void Widget::copyPNG() {}
void Widget::copySVG() {}
