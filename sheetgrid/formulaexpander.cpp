// The dialog of the formula fill (see formulaexpander.h).

#include "sheetgrid/formulaexpander.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgrid/tablecommand.h"

#include "fitcore/evaluator.h"
#include "fitcore/expression.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

// Trims blanks, requires a leading "=", and checks the text after it. For example, "  =A1+1 " is
// checked as "A1+1", while "A1+1" and an empty text give false.
bool fillFormulaAccepted(const QString &text)
{
    try {
        const QString formula = text.trimmed();
        if (!formula.startsWith(u'='))
            return false;
        // Failures of the parse, like those of the compile below, reach the catch as exceptions.
        const fitcore::ParsedExpression parsed = fitcore::parse_expression(formula.mid(1).toStdString(), false);
        // The check above looks at names and operators, not at the syntax
        // ("=1+" and "=(1" pass it): compiling the rewritten text does.
        (void)fitcore::ExpressionEvaluator(parsed.function_text);
        return true;
    } catch (...) {
        return false; // any failure of the check: the reason is not shown
    }
}

// The base and last labels stay empty where the item gives no label. The flags start as set here,
// and initUI checks both fields again.
FormulaExpander::FormulaExpander(CleverTableWidget *parent, const QTableWidgetSelectionRange &selected_region)
    : QDialog(parent)
    , selected_region(selected_region)
    , table(parent)
{
    label_ok = true;
    formula_ok = false;
    base_item = sheetgrid::cellItemAt(table, selected_region.topRow(), selected_region.leftColumn());
    base_label = table->get_label_from_item(base_item).value_or(QString());
    last_item = sheetgrid::cellItemAt(table, selected_region.bottomRow(), selected_region.rightColumn());
    last_label = table->get_label_from_item(last_item).value_or(QString());
    initUI();
}

void FormulaExpander::initUI()
{
    setWindowTitle(tr("应用拓展公式"));
    layout = new QVBoxLayout();

    auto *itemRow = new QHBoxLayout();
    item_label = new QLabel(tr("基准单元格:"), this);
    item_edit = new QLineEdit(base_label, this);
    connect(item_edit, &QLineEdit::textChanged, this, &FormulaExpander::_item_edit_text_changed_);
    itemRow->addWidget(item_label);
    itemRow->addWidget(item_edit);
    layout->addLayout(itemRow);

    auto *formulaRow = new QHBoxLayout();
    formula_label = new QLabel(tr("基准公式:"), this);
    formula_edit = new QLineEdit(this);
    // The formula field is filled only from a base cell that holds a formula. The text is set
    // before the field is connected, so this change reaches no slot.
    if (base_item != nullptr && base_item->is_formula()) {
        formula_ok = true;
        formula_edit->setText(base_item->rawText());
    }
    connect(formula_edit, &QLineEdit::textChanged, this, &FormulaExpander::_formula_edit_text_changed_);
    formulaRow->addWidget(formula_label);
    formulaRow->addWidget(formula_edit);
    layout->addLayout(formulaRow);

    auto *rangeRow = new QHBoxLayout();
    range_label = new QLabel(tr("范围:"), this);
    // Shows the block's corners as first found; it does not follow edits of the base cell.
    range_edit = new QLineEdit(base_label + QStringLiteral(":") + last_label, this);
    range_edit->setReadOnly(true);
    rangeRow->addWidget(range_label);
    rangeRow->addWidget(range_edit);
    layout->addLayout(rangeRow);

    ok_button = new QPushButton(tr("确定"), this);
    connect(ok_button, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok_button);

    setLayout(layout);
    connect(this, &FormulaExpander::ButtonStateSignal, this, &FormulaExpander::_set_ok_button_state_);

    // Runs both checks once, since the fields got their first texts without a call to these slots.
    // The item check can refill the formula field, and the call below then checks the base item's
    // raw text.
    _item_edit_text_changed_(base_label);
    _formula_edit_text_changed_(base_item != nullptr ? base_item->rawText() : QString());
}

// A text that names no cell leaves the base where it was. Otherwise the block's bounds are
// inclusive: for rows 2 to 5 and columns 1 to 3, "row 6, column 2" sets label_ok false, but the
// base still moves.
void FormulaExpander::_item_edit_text_changed_(const QString &text)
{
    try {
        const std::optional<CellIndex> index = CleverTableWidgetItem::label2index(text);
        if (!index) {
            label_ok = false;
            // The early return skips the signal at the end, so it is sent here.
            emit ButtonStateSignal();
            return;
        }
        label_ok = index->row >= selected_region.topRow() && index->row <= selected_region.bottomRow()
                   && index->col >= selected_region.leftColumn() && index->col <= selected_region.rightColumn();
        // The base follows the field also outside the block; a cell outside
        // the table gets no item and counts as an empty cell.
        base_label = text;
        base_item = sheetgrid::cellItemAt(table, index->row, index->col);
        // Replaces whatever the user typed in the formula field. Its textChanged reruns the
        // formula check, so a base without a formula clears the field and makes formula_ok false.
        formula_edit->setText(base_item != nullptr && base_item->is_formula() ? base_item->rawText() : QString());
    } catch (const std::exception &e) {
        // The base may already have moved when this is reached.
        label_ok = false;
        qWarning("FormulaExpander: %s", e.what());
    }
    emit ButtonStateSignal();
}

void FormulaExpander::_formula_edit_text_changed_(const QString &text)
{
    formula_ok = fillFormulaAccepted(text);
    emit ButtonStateSignal();
}

void FormulaExpander::_set_ok_button_state_()
{
    ok_button->setEnabled(label_ok && formula_ok);
}
