// Size of the chart view: chosen in a small dialog or fitted to the plot tab's
// scroll area. The chart itself is not redrawn.
#include "widget/widget.h"

#include "widget/chartmath.h"
#include "widget/textroom.h"
#include "widget/widget_chart_p.h"

#include "mainpanel/mainpanel.h"

#include <QChartView>
#include <QDebug>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>

namespace {

// Logs the view's width and height as read after the resize, so the line shows the size the view
// actually took.
void writeSizeLine(const QWidget &view)
{
    qDebug().noquote() << QString::fromStdString(chartmath::sizeLine(view.width(), view.height()));
}

} // namespace

void Widget::onSetPlotSizeBtn()
{
    chartdetail::guardChartSlot(*this, [this] {
        QDialog dialog(this);
        dialog.setWindowTitle(tr("设置绘图大小"));
        dialog.setMinimumSize(150, 100);
        auto *layout = new QFormLayout(&dialog);

        auto *widthLabel = new QLabel(tr("宽度:"), &dialog);
        auto *widthSpinBox = new QSpinBox(&dialog);
        widthSpinBox->setObjectName(QStringLiteral("widthSpinBox"));
        // QSpinBox::setValue clamps to this range, so a view 6000 wide opens the dialog at 5000,
        // and pressing OK then narrows it to 5000.
        widthSpinBox->setRange(10, 5000);
        widthSpinBox->setValue(chartView->width());

        auto *heightLabel = new QLabel(tr("高度:"), &dialog);
        auto *heightSpinBox = new QSpinBox(&dialog);
        heightSpinBox->setObjectName(QStringLiteral("heightSpinBox"));
        heightSpinBox->setRange(10, 5000);
        heightSpinBox->setValue(chartView->height());

        layout->addRow(widthLabel, widthSpinBox);
        layout->addRow(heightLabel, heightSpinBox);

        auto *okButton = new QPushButton(tr("确定"), &dialog);
        okButton->setObjectName(QStringLiteral("okButton"));
        connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(okButton);
        // Runs after every row is in place, so it sees the finished dialog.
        textroom::fitTitle(dialog);

        // Cancel or closing the dialog leaves the view's size as it was.
        if (dialog.exec() != QDialog::Accepted)
            return;
        const int w = widthSpinBox->value();
        const int h = heightSpinBox->value();
        // A fixed size sets both the minimum and the maximum, so the layout of the plot tab can no
        // longer stretch or shrink the view.
        chartView->setFixedSize(w, h);
        chartView->resize(w, h);
        writeSizeLine(*chartView);
    });
}

void Widget::onAdjustPlotBtnClicked()
{
    chartdetail::guardChartSlot(*this, [this] {
        // Takes the scroll area's own width and height, not those of its viewport, and pins the
        // view to them the same way the size dialog does.
        chartView->setFixedSize(ui->sarea->width(), ui->sarea->height());
        writeSizeLine(*chartView);
    });
}
