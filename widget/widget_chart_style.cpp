// Series style dialog: legend names, pen colours, widths and line styles of the
// data series and the fitted curve. Changes show at the next plot.
#include "widget/widget.h"

#include "widget/chartmath.h"
#include "widget/widget_chart_p.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The swatch's style sheet is built from QColor::name(), which is "#rrggbb" with no alpha, so a
// translucent pick shows opaque in the preview.
QString swatchStyle(const QColor &color)
{
    return QString::fromStdString(chartmath::swatchStyle(color.name().toStdString()));
}

// What one series contributes to the dialog: its four row labels, its applied
// style and the slot of its colour button.
struct SeriesSpec
{
    // Read as Latin-1 and put in front of each widget's object name, so the data rows and the
    // curve rows get distinct names.
    const char *prefix; // object names: <prefix>NameLineEdit, ...
    QString nameLabel, colorLabel, sizeLabel, styleLabel;
    QString name;
    QColor color;
    int size;
    Qt::PenStyle style;
    // Connected to the colour button; it writes the picked colour into the window's temporary
    // colour, not the applied one.
    void (Widget::*pickColor)();
};

// Widgets of one series' four rows.
struct SeriesRows
{
    QLineEdit *name = nullptr;
    QSpinBox *size = nullptr;
    QComboBox *style = nullptr;
    QLabel *swatch = nullptr;
};

// Adds the name, colour, width and style rows to the form, all parented to the dialog. Returns the
// widgets the caller reads once exec() has returned with OK.
SeriesRows addSeriesRows(Widget &w, QDialog &dialog, QFormLayout &layout, const SeriesSpec &spec)
{
    const QString p = QString::fromLatin1(spec.prefix);
    SeriesRows rows;

    rows.name = new QLineEdit(spec.name, &dialog);
    rows.name->setObjectName(p + QStringLiteral("NameLineEdit"));
    layout.addRow(new QLabel(spec.nameLabel, &dialog), rows.name);

    auto *colorBtn = new QPushButton(Widget::tr("选择颜色"), &dialog);
    colorBtn->setObjectName(p + QStringLiteral("ColorBtn"));
    rows.swatch = new QLabel(&dialog);
    rows.swatch->setObjectName(p + QStringLiteral("ColorPreview"));
    rows.swatch->setMinimumSize(40, 20);
    rows.swatch->setStyleSheet(swatchStyle(spec.color));
    QObject::connect(colorBtn, &QPushButton::clicked, &w, spec.pickColor);
    // The form layout takes over the row's layout, so it needs no parent here.
    auto *hb = new QHBoxLayout; // the form layout takes it over
    hb->addWidget(colorBtn);
    hb->addWidget(rows.swatch);
    layout.addRow(new QLabel(spec.colorLabel, &dialog), hb);

    rows.size = new QSpinBox(&dialog);
    rows.size->setObjectName(p + QStringLiteral("SizeSpinBox"));
    // A stored width outside 1 to 10 is shown clamped, and OK then writes that clamped value back.
    rows.size->setRange(1, 10);
    rows.size->setValue(spec.size);
    layout.addRow(new QLabel(spec.sizeLabel, &dialog), rows.size);

    rows.style = new QComboBox(&dialog);
    rows.style->setObjectName(p + QStringLiteral("LineStyleComboBox"));
    // Set through chartmath::styleIndex and read back through chartmath::penStyle by position, so
    // the order of these five entries is the index both of them use.
    rows.style->addItems({Widget::tr("实线"), Widget::tr("虚线"), Widget::tr("点线"), Widget::tr("点划线"),
                          Widget::tr("双点划线")});
    rows.style->setCurrentIndex(chartmath::styleIndex(spec.style));
    layout.addRow(new QLabel(spec.styleLabel, &dialog), rows.style);
    return rows;
}

// Opens at the applied colour, not at an earlier pick. Cancel leaves the temporary colour and the
// swatch as they were, and a null preview only updates the temporary colour.
void pickColor(Widget &w, const QString &title, const QColor &start, QColor &temp, QLabel *preview)
{
    QColorDialog dialog(&w);
    dialog.setWindowTitle(title);
    dialog.setCurrentColor(start);
    if (dialog.exec() != QDialog::Accepted)
        return;
    temp = dialog.currentColor();
    if (preview)
        preview->setStyleSheet(swatchStyle(temp));
}

} // namespace

void Widget::onSetPlotBtnClicked()
{
    chartdetail::guardChartSlot(*this, [this] {
        // A colour picked in an earlier dialog that ended without OK is
        // dropped: the swatches show the applied colours, and OK applies what
        // the swatches show.
        dataColorTemp = dataColor;
        curveColorTemp = curveColor;

        QDialog dialog(this);
        dialog.setWindowTitle(tr("设置绘图参数"));
        dialog.setMinimumSize(150, 100);
        auto *layout = new QFormLayout(&dialog);

        const SeriesRows data = addSeriesRows(
            *this, dialog, *layout,
            {"data", tr("数据曲线标签:"), tr("数据曲线颜色:"), tr("数据曲线尺寸:"), tr("数据曲线线型:"), dataName,
             dataColor, dataSize, dataPenStyle, &Widget::onDataColorBtnClicked});
        // The swatch is stored on the window so that onDataColorBtnClicked can repaint it.
        dataColorPreview = data.swatch;
        const SeriesRows curve = addSeriesRows(
            *this, dialog, *layout,
            {"curve", tr("拟合曲线标签:"), tr("拟合曲线颜色:"), tr("拟合曲线尺寸:"), tr("拟合曲线线型:"), curveName,
             curveColor, curveSize, curvePenSytle, &Widget::onCurveColorBtnClicked});
        curveColorPreview = curve.swatch;

        auto *okButton = new QPushButton(tr("确定"), &dialog);
        okButton->setObjectName(QStringLiteral("okButton"));
        connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
        layout->addWidget(okButton);

        // Cancel keeps every applied value, and the colours picked in this dialog are reset the
        // next time it opens.
        if (dialog.exec() != QDialog::Accepted)
            return;
        dataName = data.name->text();
        dataSize = data.size->value();
        dataColor = dataColorTemp;
        // Maps the combo's position back to a pen style, the reverse of styleIndex.
        dataPenStyle = chartmath::penStyle(data.style->currentIndex());
        curveName = curve.name->text();
        curveSize = curve.size->value();
        curveColor = curveColorTemp;
        curvePenSytle = chartmath::penStyle(curve.style->currentIndex());
    });
}

void Widget::onDataColorBtnClicked()
{
    chartdetail::guardChartSlot(*this, [this] {
        pickColor(*this, tr("选择绘图数据颜色"), dataColor, dataColorTemp, dataColorPreview);
    });
}

void Widget::onCurveColorBtnClicked()
{
    chartdetail::guardChartSlot(*this, [this] {
        pickColor(*this, tr("选择拟合曲线颜色"), curveColor, curveColorTemp, curveColorPreview);
    });
}
