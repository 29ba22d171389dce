// Construction and wiring of the main window, and its orderly end.
#include "widget/widget.h"

#include "widget/inputlinelimit.h"
#include "widget/slotguard.h"
#include "widget/textroom.h"
#include "widget/widget_form.h"

#include "sheetgrid/clevertablewidget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QValueAxis>

namespace {

// Routes the key presses of the input line and of the input table to the
// window, tells it of mouse presses in the line's text, and of what last drove
// the table: keys or the pointer. The widgets keep every key and every mouse
// press that the window leaves alone.
class InputKeyFilter : public QObject
{
public:
    explicit InputKeyFilter(Widget *window) : QObject(window), m_window(window) {}

    // The input line, the table and the parts of the table a click lands on.
    static QList<QObject *> watched(const Ui::Widget &ui)
    {
        QList<QObject *> objects{ui.inputEdit, ui.inputEdit->viewport(), ui.inputTable};
        objects << pointerParts(*ui.inputTable);
        return objects;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const Ui::Widget &ui = *m_window->ui;
        if (watched == ui.inputEdit->viewport()) {
            if (event->type() == QEvent::MouseButtonPress)
                runGuarded("onInputEditPressed", [this] { m_window->onInputEditPressed(); });
            return false;
        }
        if (watched == ui.inputEdit) {
            if (event->type() != QEvent::KeyPress)
                return false;
            bool used = false;
            runGuarded("onInputEditKeyPressEvent",
                       [&] { used = m_window->onInputEditKeyPressEvent(static_cast<QKeyEvent *>(event)); });
            return used;
        }
        if (watched == ui.inputTable)
            return tableEvent(event);
        // A click on the table's cells, headers or corner.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            runGuarded("onInputTablePointer", [this] { m_window->onInputTablePointer(); });
        return false;
    }

private:
    static QList<QObject *> pointerParts(const QTableWidget &table)
    {
        QList<QObject *> parts{table.viewport(), table.horizontalHeader()->viewport(),
                               table.verticalHeader()->viewport()};
        // The corner button that selects the whole table.
        for (QAbstractButton *corner : table.findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly))
            parts << corner;
        return parts;
    }

    bool tableEvent(QEvent *event)
    {
        // Keys an in-place editor leaves alone come up to the table as well:
        // those are the editor's.
        if (QApplication::focusWidget() != m_window->ui->inputTable)
            return false;
        bool used = false;
        switch (event->type()) {
        case QEvent::ShortcutOverride: // comes before the table's shortcuts run
            runGuarded("onInputTableKeys", [this] { m_window->onInputTableKeys(); });
            break;
        case QEvent::KeyPress:
            runGuarded("onInputTableKeyPressEvent", [&] {
                m_window->onInputTableKeys();
                used = m_window->onInputTableKeyPressEvent(static_cast<QKeyEvent *>(event));
            });
            break;
        case QEvent::InputMethod:
            runGuarded("onInputTableInputMethodEvent", [&] {
                used = m_window->onInputTableInputMethodEvent(static_cast<QInputMethodEvent *>(event));
            });
            break;
        default:
            break;
        }
        return used;
    }

    Widget *m_window;
};

// A connection target for a command of the user's: no exception reaches Qt,
// and a failure is shown to the user.
template <typename Slot>
auto guarded(Widget *window, const char *where, Slot slot)
{
    return [window, where, slot] { runCommandGuarded(window, where, [&] { (window->*slot)(); }); };
}

} // namespace

Widget::Widget(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::Widget>())
{
    // Registers the bundle with the window icon too; before setupUi makes the
    // tool buttons' icons.
    prepareThemeIcons();
    ui->setupUi(this);
    setWindowTitle(tr("拟合函数曲线"));

    // Buttons and the model chooser (the slots read the widgets themselves and
    // ignore the signals' arguments).
    connect(ui->aboutBtn, &QAbstractButton::clicked, this, guarded(this, "onAboutBtnClicked", &Widget::onAboutBtnClicked));
    connect(ui->themeBtn, &QAbstractButton::clicked, this, guarded(this, "onThemeBtnClicked", &Widget::onThemeBtnClicked));
    connect(ui->inputBtn, &QAbstractButton::toggled, this,
            [this](bool checked) { runCommandGuarded(this, "onInputBtnToggled", [&] { onInputBtnToggled(checked); }); });
    connect(ui->plotBtn, &QAbstractButton::clicked, this, guarded(this, "onPlotBtnClicked", &Widget::onPlotBtnClicked));
    connect(ui->setPlotSizeBtn, &QAbstractButton::clicked, this, guarded(this, "onSetPlotSizeBtn", &Widget::onSetPlotSizeBtn));
    connect(ui->adjustPlotBtn, &QAbstractButton::clicked, this,
            guarded(this, "onAdjustPlotBtnClicked", &Widget::onAdjustPlotBtnClicked));
    connect(ui->savePlotBtn, &QAbstractButton::clicked, this,
            guarded(this, "onSavePlotBtnClicked", &Widget::onSavePlotBtnClicked));
    connect(ui->copyPlotBtn, &QAbstractButton::clicked, this,
            guarded(this, "onCopyPlotBtnClicked", &Widget::onCopyPlotBtnClicked));
    connect(ui->setPlotBtn, &QAbstractButton::clicked, this, guarded(this, "onSetPlotBtnClicked", &Widget::onSetPlotBtnClicked));
    connect(ui->loadBtn, &QAbstractButton::clicked, this, guarded(this, "onLoadBtnClicked", &Widget::onLoadBtnClicked));
    connect(ui->saveBtn, &QAbstractButton::clicked, this, guarded(this, "onSaveBtnClicked", &Widget::onSaveBtnClicked));
    connect(ui->refreshBtn, &QAbstractButton::clicked, this, guarded(this, "onRefreshBtnClicked", &Widget::onRefreshBtnClicked));
    connect(ui->fitBtn, &QAbstractButton::clicked, this, guarded(this, "onFitBtnClicked", &Widget::onFitBtnClicked));
    connect(ui->curveBtn, &QAbstractButton::clicked, this, guarded(this, "onCurveBtnClicked", &Widget::onCurveBtnClicked));
    connect(ui->calcYOut, &QAbstractButton::clicked, this, guarded(this, "onCalcYOutClicked", &Widget::onCalcYOutClicked));
    connect(ui->calcXOut, &QAbstractButton::clicked, this, guarded(this, "onCalcXOutClicked", &Widget::onCalcXOutClicked));
    connect(ui->comboBox, &QComboBox::currentIndexChanged, this, guarded(this, "onComboBoxChanged", &Widget::onComboBoxChanged));

    const bool custom = ui->comboBox->currentIndex() == 5;
    ui->funcLabel->setVisible(!custom);
    ui->funcInput->setVisible(custom);

    ui->outputTable->disable_editing();

    // Only the user's own choice in a column chooser re-reads the data lists,
    // never the program's refills.
    connect(ui->xDataBox, &QComboBox::activated, this, guarded(this, "onXDataBoxChanged", &Widget::onXDataBoxChanged));
    connect(ui->yDataBox, &QComboBox::activated, this, guarded(this, "onYDataBoxChanged", &Widget::onYDataBoxChanged));

    ui->refineSP->setEnabled(ui->refineCB->isChecked());

    ui->inputTable->enable_infinite();

    connect(ui->inputTable, &CleverTableWidget::ContentsChangeSignal, this, [this](int max_row, int max_col) {
        runGuarded("inputTableChanged", [&] { inputTableChanged(max_row, max_col); });
        runGuarded("followLinkedCell", [this] { followLinkedCell(); });
    });
    connect(ui->inputTable, &CleverTableWidget::ItemSelectionSignal, this,
            guarded(this, "onItemSelected", &Widget::onItemSelected));
    connect(ui->inputEdit, &QTextEdit::textChanged, this,
            guarded(this, "onInputEditTextChanged", &Widget::onInputEditTextChanged));

    // Mouse presses reach the text edit and the table through their viewports.
    m_inputKeyFilter = new InputKeyFilter(this);
    for (QObject *watched : InputKeyFilter::watched(*ui))
        watched->installEventFilter(m_inputKeyFilter);
    // Moving the cursor or the selection hands the keys back to the text.
    connect(ui->inputEdit, &QTextEdit::cursorPositionChanged, this, [this] { m_freshLink = false; });
    connect(ui->inputEdit, &QTextEdit::selectionChanged, this, [this] { m_freshLink = false; });

    connect(ui->inputTable, &CleverTableWidget::ItemTextFinishedSignal, this,
            [this](CleverTableWidgetItem *item, const QString &text) {
                runGuarded("onCellTextFinished", [&] { onCellTextFinished(item, text); });
            });

    ui->inputLabel->setText(QString());
    ui->inputEdit->setReadOnly(true);
    unlink();

    // Several roots make a long text: the field takes the room it needs.
    connect(ui->xOut, &QLineEdit::textChanged, this, [this](const QString &text) {
        runGuarded("fitLineEdit", [&] { textroom::fitLineEdit(*ui->xOut, text); });
    });

    chart = new QChart();
    chartView = new QChartView(chart); // takes the chart
    chartView->setRenderHint(QPainter::Antialiasing);
    ui->sbox->addWidget(chartView); // the plot tab's contents widget takes the view
    xAxis = std::make_unique<QValueAxis>();
    yAxis = std::make_unique<QValueAxis>();
    chartView->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chartView->setFixedSize(720, 385);

    xList.clear();
    yList.clear();

    dataName = tr("Data Series");
    curveName = tr("Fitted Curve");
    dataColor = QColor(Qt::red);
    curveColor = QColor(Qt::black);
    dataColorTemp = QColor(Qt::red);
    curveColorTemp = QColor(Qt::black);
    dataSize = 2;
    curveSize = 2;
    dataPenStyle = Qt::SolidLine;
    curvePenSytle = Qt::DashLine;

    fit_class = std::monostate{};
    fit_nonl_func.reset();

    // The form's sample data are read, plotted and fitted at launch.
    runGuarded("onRefreshBtnClicked", [this] { onRefreshBtnClicked(); });
    runGuarded("onPlotBtnClicked", [this] { onPlotBtnClicked(); });
    runGuarded("onFitBtnClicked", [this] { onFitBtnClicked(); });
    runGuarded("onCurveBtnClicked", [this] { onCurveBtnClicked(); });

    // The form already stands at index 0, so only the direct call sets up the
    // model widgets.
    ui->comboBox->setCurrentIndex(0);
    runGuarded("onComboBoxChanged", [this] { onComboBoxChanged(); });

    ui->inputTable->setMinimumHeight(200);
    ui->outputTable->setMinimumHeight(200);

    // The input line takes no more than a cell holds.
    inputlinelimit::watch(*ui->inputEdit);
}

Widget::~Widget()
{
    // The children are deleted after this body, by QWidget; their signals must
    // not reach the handlers of a window that is half gone.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
    for (QObject *watched : InputKeyFilter::watched(*ui))
        watched->removeEventFilter(m_inputKeyFilter);
    if (_delay_timer)
        _delay_timer->stop();

    // An attached axis belongs to the chart, which would delete it with itself;
    // take both back so that each is deleted exactly once, by its owner here.
    if (chart != nullptr) {
        const auto attached = chart->axes();
        for (QValueAxis *axis : {xAxis.get(), yAxis.get()}) {
            if (axis != nullptr && attached.contains(axis))
                chart->removeAxis(axis);
        }
    }
}

QTableWidgetItem *Widget::link_item() const
{
    if (!link_row || !link_col)
        return nullptr;
    return ui->inputTable->item(*link_row, *link_col);
}

void Widget::unlink()
{
    link_row.reset();
    link_col.reset();
    m_freshLink = false;
}
