#pragma once
// The main window: the form with its input and result tables, the cell input
// line, the choice of the data columns, the model chooser, the fit front end
// and the chart. One class; its operations are spread over the widget_*.cpp
// files by job.

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QDialog;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QTableWidgetItem;
class QTimer;
class QValueAxis;
QT_END_NAMESPACE

class CleverTableWidgetItem;

namespace Ui {
class Widget;
}

namespace inputkeys {
enum class KeyRole;
} // namespace inputkeys

namespace fitcore {
class LinearFit;
class NonLinearFit;
} // namespace fitcore

// The current fit object: none yet, a polynomial fit or a non-linear fit.
// Shared pointers so that a fit object can be handed around (the curve, the
// evaluation) without copying its data.
using FitObject = std::variant<std::monostate, std::shared_ptr<fitcore::LinearFit>,
                               std::shared_ptr<fitcore::NonLinearFit>>;

class Widget : public QWidget
{
    Q_OBJECT

public:
    explicit Widget(QWidget *parent = nullptr);
    ~Widget() override;

    // The form; its widgets are children of this window.
    std::unique_ptr<Ui::Widget> ui;

    // The cell that the input line mirrors. Kept by position only: the table
    // deletes and replaces item objects on loads, clears and commands, so the
    // item is looked up each time it is needed (link_item()).
    std::optional<int> link_row;
    std::optional<int> link_col;
    // The item that the linked cell holds now; nullptr when no cell is linked,
    // the cell is empty or the position lies outside the table.
    QTableWidgetItem *link_item() const;

    // Chart objects. The chart view lives in the plot tab's layout and owns the
    // chart. The axes belong to the window; the chart holds them only while they
    // are attached (detach with chart->removeAxis before dropping them).
    QChart *chart = nullptr;
    QChartView *chartView = nullptr;
    std::unique_ptr<QValueAxis> xAxis;
    std::unique_ptr<QValueAxis> yAxis;

    // The data: numbers of the chosen X and Y columns, taken row by row where
    // both columns hold a number.
    std::vector<double> xList;
    std::vector<double> yList;

    // Series styles of the chart.
    QString dataName;
    QString curveName;
    QColor dataColor;
    QColor curveColor;
    QColor dataColorTemp;
    QColor curveColorTemp;
    int dataSize = 2;
    int curveSize = 2;
    Qt::PenStyle dataPenStyle = Qt::SolidLine;
    Qt::PenStyle curvePenSytle = Qt::DashLine;

    // The current fit and the model text of the last non-linear fit attempt.
    FitObject fit_class;
    std::optional<QString> fit_nonl_func;

    // Title of the last plot that passed its checks (also the save dialog's
    // proposed file name).
    QString plotTitle;
    // Swatches of the series style dialog and the copy-format dialog; they
    // belong to their dialogs and are null outside them.
    QPointer<QLabel> dataColorPreview;
    QPointer<QLabel> curveColorPreview;
    QPointer<QDialog> copyPlotDialog;

    // Single-shot relay of a finished in-place cell edit into the input line;
    // a child of the window, replaced by every new relay.
    QPointer<QTimer> _delay_timer;

    // Rows (columns) of the input table that hold selected cells with items,
    // each once; no result when an item lies outside the table (a warning is
    // shown then).
    std::optional<QList<int>> getSelectedRowsList();
    std::optional<QList<int>> getSelectedColumnsList();

    // Fresh row numbers 1..n in the input table's row headers.
    void renumberTableRows();
    // Removes the rows at the end of the input table that are blank in every
    // column. `loop` is kept for callers; one pass removes every trailing blank
    // row.
    void clearEmptyRowsOfTableEnd(int loop = 1);
    // The numbers written in a text, left to right.
    static std::vector<double> filterStringToList(const QString &input_str);

    // Result table: R² and the coefficients (names and values), or, without
    // `coef`, the current fit's params reversed as a0..an. Throws
    // std::runtime_error on names and values that do not match.
    void updateOutputTable(double r_squared, const std::optional<QStringList> &args = std::nullopt,
                           const std::optional<std::vector<double>> &coef = std::nullopt);
    // A new cell item holding `value` as a result text.
    std::unique_ptr<CleverTableWidgetItem> createFormattedItem(double value, bool scientific, int decimals);

    // Fit methods, reached through onFitBtnClicked.
    void fitOnPolynomial();
    void fitOnExponential();
    void fitOnExponential2();
    void fitOnLogarithmic();
    void fitOnPower();
    void fitOnCustom();

public slots:
    // Cell input line.
    void onItemSelected();
    void onInputEditTextChanged();
    void onInputBtnToggled(bool checked);

    // Data columns and lists.
    void onRefreshBtnClicked();
    void onXDataBoxChanged();
    void onYDataBoxChanged();

    // Model chooser.
    void onComboBoxChanged();

    // Data files.
    void onLoadBtnClicked();
    void onSaveBtnClicked();

    // About box and theme dialog.
    void onAboutBtnClicked();
    void onQtBtnClicked();
    void onThemeBtnClicked();

    // Fit front end.
    void onFitBtnClicked();
    void onCalcYOutClicked();
    void onCalcXOutClicked();

    // Chart.
    void onPlotBtnClicked();
    void onCurveBtnClicked();
    void onSetPlotSizeBtn();
    void onAdjustPlotBtnClicked();
    void onSetPlotBtnClicked();
    void onDataColorBtnClicked();
    void onCurveColorBtnClicked();
    void onSavePlotBtnClicked();
    void onCopyPlotBtnClicked();
    void copyPNG();
    void copySVG();

public:
    // An in-place edit of the input table has finished: 100 ms later its text
    // goes into the edited cell (and into the input line while that cell is
    // still linked).
    void onCellTextFinished(CleverTableWidgetItem *item, const QString &text);
    // Rebuilds the X and Y column choosers from the table's extent where the
    // number of columns or a column's header text changed since they were
    // last built; without arguments the extent is asked of the table.
    void inputTableChanged(std::optional<int> max_row = std::nullopt, std::optional<int> max_col = std::nullopt);

    // Key presses of the input line: Return/Enter and Tab go on to the cell
    // below or to the right (with Shift above or to the left), Escape and
    // Ctrl+Return end the editing, Alt+Return inserts a line break; while the
    // line shows a freshly linked cell the table's command keys act on the
    // table; a key with Alt or Ctrl never types its text. Returns true when
    // the key was used up; every other key is left to the text edit.
    bool onInputEditKeyPressEvent(QKeyEvent *event);
    // A mouse press in the input line's text: the keys are the text's now.
    void onInputEditPressed();
    // Key presses of the input table while it holds the keyboard itself (not
    // an in-place editor; the caller makes sure): Return/Enter and Tab go on to the next cell as in the
    // input line, and the first typed character goes to the linked cell as
    // typing into a freshly linked line does, the keyboard then staying in the
    // line. Returns true when the key was used up; the table gets every other.
    bool onInputTableKeyPressEvent(QKeyEvent *event);
    // The same for text an input method commits while the table holds the keyboard.
    bool onInputTableInputMethodEvent(QInputMethodEvent *event);
    // What last drove the input table: keys (its own, or a command's shortcut)
    // or the pointer (a click on its cells, headers or corner). A selection
    // made with keys leaves the keyboard in the table.
    void onInputTableKeys();
    void onInputTablePointer();

private:
    // Writes `text` into the cell (row, col) of the input table by the input
    // line's rules; nothing outside the table.
    void writeCellText(int row, int col, const QString &text);
    // Re-reads xList and yList from the chosen columns.
    void readDataLists();
    // Delayed part of onCellTextFinished; `commands` is the table's count of
    // bulk changes when the edit ended.
    void relayFinishedEdit(int row, int col, const QString &text, std::uint64_t commands);
    // The cell a selection links (the top-left cell of its first range), none
    // without selection.
    std::optional<std::pair<int, int>> selectionLinkCell() const;
    // True while the linked cell is the one the table's selection links, so
    // the table's keys and the line's text name the same cell.
    bool linkIsSelectionCell() const;
    // Sends a key press to the input line's text edit without the text it types.
    void sendWithoutText(QKeyEvent *event);
    void unlink();
    // Unlinks the input line and empties it.
    void showNoCell();
    // After a change of the table, the input line shows what now stands in the
    // linked position, or unlinks when that position left the table.
    void followLinkedCell();
    // The column headers the X and Y choosers were last built from; none
    // before the first build and while one runs.
    std::optional<QStringList> m_chooserHeaders;
    // Set while the input line writes into its cell.
    bool m_writingCell = false;
    // The line shows its linked cell as linked: the whole text selected and
    // untouched since. The table's command keys act on the table meanwhile.
    bool m_freshLink = false;
    // Set while a key press goes to the text edit without its text.
    bool m_forwardingKey = false;
    // The input table was last driven by keys, not by the pointer.
    bool m_tableByKeys = false;
    // Gives the keyboard to the input line with its text selected whole, as a
    // selection leaves it, and hands it `event`: typing replaces the text.
    // With no cell linked `event` goes nowhere. Always true: the event is used up.
    bool typeIntoLinkedCell(QEvent *event);
    // Selects and links the neighbour of the linked cell that `step` goes on
    // to, making it first at the end of the growing grid.
    void linkNeighbour(inputkeys::KeyRole step);
    // Routes the input line's key presses to onInputEditKeyPressEvent and its
    // mouse presses to onInputEditPressed, and the input table's keys, input
    // method text and pointer presses to the window's handlers of them.
    QObject *m_inputKeyFilter = nullptr;
};
