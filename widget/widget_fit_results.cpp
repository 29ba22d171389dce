// The result table: R² and the named coefficients of the last fit.
#include "widget/widget.h"

#include "widget/fitformulas.h"
#include "widget/textroom.h"
#include "widget/widget_fit_p.h"
#include "widget/widget_form.h"

#include "fitcore/numtext.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#include <stdexcept>

namespace {

// The table is read-only outside an update, whichever way the update ends.
class EditingScope
{
public:
    // Editing is enabled in the constructor and disabled in the destructor, so a throw out of
    // updateOutputTable still leaves the table read-only. Copying is deleted so disable_editing
    // runs only once per scope.
    explicit EditingScope(CleverTableWidget *table) : m_table(table) { m_table->enable_editing(); }
    ~EditingScope() { m_table->disable_editing(); }
    EditingScope(const EditingScope &) = delete;
    EditingScope &operator=(const EditingScope &) = delete;

private:
    CleverTableWidget *m_table;
};

} // namespace

void Widget::updateOutputTable(double r_squared, const std::optional<QStringList> &args,
                               const std::optional<std::vector<double>> &coef)
{
    CleverTableWidget *table = ui->outputTable;
    // Created before the first step that can throw.
    EditingScope editing(table);
    const bool scientific = ui->scientificOutCheck->isChecked();
    const int decimals = ui->decimalOutBox->value();
    // Contents are cleared before the checks below, so a failed check also leaves the table empty.
    table->clearContents();

    std::vector<double> values;
    QStringList names;
    // Without coefficients, args is ignored and the current fit's params are shown reversed. For
    // example, params {2, 3, 1} give rows a0 = 1, a1 = 3, a2 = 2.
    if (!coef) {
        const std::vector<double> *params = fitfront::currentParams(*this);
        if (params == nullptr)
            throw std::runtime_error("Model has not been fitted yet.");
        values.assign(params->rbegin(), params->rend());
        for (std::size_t i = 0; i < values.size(); ++i)
            names.append(QStringLiteral("a") + QString::fromStdString(fitcore::numberText(static_cast<std::int64_t>(i))));
    } else {
        // Coefficients need names, one per value, or nothing is written.
        if (!args)
            throw std::runtime_error("args must be provided if coef is provided");
        if (static_cast<std::size_t>(args->size()) != coef->size())
            throw std::runtime_error("length of args should match with coef");
        values = *coef;
        names = *args;
    }

    try {
        const int n = static_cast<int>(values.size());
        // Row 0 holds r2 and each coefficient takes one row after it, so two coefficients give
        // three rows.
        table->setRowCount(n + 1);
        for (int i = 0; i <= n; ++i) {
            const QString name = i == 0 ? QStringLiteral("r2") : names.at(i - 1);
            table->setVerticalHeaderItem(i, new CleverTableWidgetItem(name));
        }
        // release() hands each new item to the table, which owns it from then on.
        table->setItem(0, 0, createFormattedItem(r_squared, scientific, decimals).release());
        for (int i = 0; i < n; ++i)
            table->setItem(i + 1, 0, createFormattedItem(values[i], scientific, decimals).release());
        table->renumber_header_col();
        table->clear_empty_space();
        // Long values (many decimals, fixed notation) are shown whole.
        textroom::fitColumn(*table, 0);
    } catch (...) {
        // No half-written result stays on screen.
        table->clearContents();
        // The table is emptied first, then the error goes back to the caller, which reports it.
        throw;
    }
}

std::unique_ptr<CleverTableWidgetItem> Widget::createFormattedItem(double value, bool scientific, int decimals)
{
    // Formats the value with the same valueText the result texts use, so table cells and result
    // text agree.
    return std::make_unique<CleverTableWidgetItem>(fitformulas::valueText(value, {decimals, scientific}));
}
