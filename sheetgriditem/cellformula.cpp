// Evaluating a cell formula over other cells of the item's own table.
#include "sheetgriditem/clevertablewidgetitem.h"
#include "sheetgriditem/celltext.h"

#include "fitcore/errors.h"
#include "fitcore/expression.h"
#include "fitcore/numtext.h"
#include "sheetgriditem/numparse.h"

#include <QDebug>
#include <QTableWidget>

#include <exception>
#include <string>
#include <vector>

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromStdString(text);
}

// The formula after its "=": white space stripped at both ends first, the
// remainder not stripped again.
QString expressionOf(const QString &text)
{
    return text.trimmed().mid(1);
}

// "#ERR: " and the message. A message quotes names and operator runs of the
// formula, so it could outgrow a cell: what a cell shows is what the saves
// write, and every load refuses a longer text. The cut keeps a surrogate
// pair whole.
QString errorText(const QString &message)
{
    QString text = QStringLiteral("#ERR: ") + message;
    if (text.size() > celltext::kMaxCellTextUnits) {
        const qsizetype cut = celltext::kMaxCellTextUnits;
        text.truncate(celltext::splitsPair(text, cut) ? cut - 1 : cut);
    }
    return text;
}

} // namespace

std::optional<std::pair<QString, std::optional<fitcore::Number>>>
CleverTableWidgetItem::_calc_formula(const QString &text)
{
    FormulaState &state = formulaState(); // from here on the cell is a formula cell

    auto fail = [&state](const QString &message) {
        state.result = errorText(message);
        state.value.reset();
        return std::pair{*state.result, std::optional<fitcore::Number>{}};
    };

    // Nothing may escape from here: setText runs inside slots and editors.
    try {
        fitcore::ParsedExpression parsed;
        try {
            parsed = fitcore::parse_expression(expressionOf(text).toStdString(), false);
        } catch (const fitcore::Error &error) {
            return fail(fromStd(error.what()));
        }

        state.formula = fromStd(parsed.function_text);
        QStringList args;
        args.reserve(static_cast<qsizetype>(parsed.variables.size()));
        for (const std::string &name : parsed.variables)
            args.append(fromStd(name));
        state.args = args;
        qDebug().noquote() << QStringLiteral("Parsed formula: ") + *state.formula + QStringLiteral(", args: ")
                                  + fromStd(fitcore::sequenceText(parsed.variables));

        // Each reference is bound to its cell's number as a value rather than
        // pasted into the text: a pasted -3 would change the meaning of -3**2,
        // and inf or nan would read as undefined names.
        fitcore::Bindings bindings;
        const QTableWidget *table = tableWidget();
        for (const std::string &name : parsed.variables) {
            const QString upper = fromStd(name).toUpper();
            const std::optional<CellIndex> position = label2index(upper);
            if (!position)
                return fail(upper + QStringLiteral(" is invalid"));
            if (position->row == row() && position->col == column())
                return fail(upper + QStringLiteral(" is self-referencing"));
            qDebug().noquote() << QStringLiteral("label2index(") + upper + QStringLiteral(") = ")
                                      + fromStd(fitcore::pairText(position->row, position->col));
            const QTableWidgetItem *cell = nullptr;
            if (table && position->row >= 0 && position->row < table->rowCount() && position->col >= 0
                && position->col < table->columnCount())
                cell = table->item(position->row, position->col);
            if (!cell)
                return fail(upper + QStringLiteral(" is empty"));
            const std::optional<double> number = parseNumber(itemText(cell));
            if (!number)
                return fail(upper + QStringLiteral(" is not a value"));
            bindings.insert_or_assign(name, fitcore::Number::real(*number));
        }

        try {
            const fitcore::ExpressionEvaluator evaluator(parsed.function_text);
            const fitcore::Number value = evaluator.evaluate(bindings);
            state.value = value;
            state.result = fromStd(value.text());
            return std::pair{*state.result, state.value};
        } catch (const fitcore::Error &error) {
            return fail(fromStd(error.what()));
        }
    } catch (const std::exception &error) {
        return fail(fromStd(error.what()));
    }
}
