#pragma once
// The cell of every table: keeps what the user typed apart from what the cell
// shows, evaluates "=" formulas over other cells of its table, shows numbers
// in a chosen format, and converts A1 cell labels.

#include <QString>
#include <QStringList>
#include <QTableWidgetItem>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "fitcore/evaluator.h"

// A zero-based (row, column) pair: (0, 0) is A1, (9, 25) is Z10.
struct CellIndex
{
    int row = 0;
    int col = 0;
    friend bool operator==(const CellIndex &, const CellIndex &) = default;
};

class CleverTableWidgetItem : public QTableWidgetItem
{
public:
    explicit CleverTableWidgetItem(const QString &text = QString());
    CleverTableWidgetItem(const CleverTableWidgetItem &other);
    CleverTableWidgetItem &operator=(const CleverTableWidgetItem &other);
    ~CleverTableWidgetItem() override;
    // A copy made through Qt's virtual (item prototypes) is a whole cell item:
    // Qt's own copy would keep neither the raw text nor, for an unchanged
    // cell, the text it shows.
    QTableWidgetItem *clone() const override;

    // Number format: `dec` decimals, exponent notation when `sci`. Changes only
    // what the cell shows; survives every setText until clearFormat().
    void setFormat(int dec, bool sci = false);
    void clearFormat();

    // "A1" -> (0, 0); letters (either case) then decimal digits at the start
    // of the text, anything after them ignored; row number 0 gives row -1.
    // A row or column number beyond int gives LabelBeyond in that place: a
    // cell outside every table. No value when the text does not begin with a label.
    static std::optional<CellIndex> label2index(const QString &label);
    // (0, 0) -> "A1"; no value when either index is negative.
    static std::optional<QString> index2label(int row, int col);
    // The raw formula with every cell reference moved by (row, col); a reference
    // that would move above row 1 or left of column A becomes "#REF!".
    // No value for a plain cell or a formula that never passed the check.
    std::optional<QString> formulaOffset(int row, int col) const;

    // True when `text` makes a formula cell: its first non-blank character is "=".
    static bool isFormulaText(const QString &text);
    // How many cell items (header items too) the process has destroyed so
    // far: what a command freed is measured by it.
    static std::uint64_t destroyedCount();

    // The central setter: stores the raw text, evaluates a formula, shows the
    // result (or the raw text) and applies an active number format.
    void setText(const QString &text);
    // Replaces the raw text only; nothing is evaluated or shown.
    void setRawText(const QString &raw_text);
    void setDisplayText(const QString &display_text);
    void setEditText(const QString &edit_text);

    // The value-bearing text: a formula's result, else the raw text; never
    // number-formatted. This is what other cells, copies and fits read.
    QString text() const;
    QString rawText() const;
    QString editText() const;
    QString displayText() const;
    // The rewritten expression of the last formula that passed the check;
    // no value for a plain cell.
    std::optional<QString> formulaText() const;
    // (result text, value) of a formula cell: the value is none and the text
    // begins "#ERR: " after a failure. No value for a plain cell.
    std::optional<std::pair<QString, std::optional<fitcore::Number>>> formulaResult() const;

    bool is_formula() const { return m_formula_state != nullptr; }
    bool format() const { return m_format; }
    bool sci() const { return m_sci; }
    std::optional<int> dec() const { return m_dec; }
    // Cell references of the last formula that passed the check, ascending.
    const std::optional<QStringList> &args() const;

    // Qt's table and views read and write the cell's roles through these.
    // Until what the cell shows first differs from its raw text, the shown
    // text is the raw text itself rather than a second entry in Qt's role
    // list: an item of a loaded file then costs one allocation less, and the
    // roles read exactly as they would from that entry.
    QVariant data(int role) const override;
    void setData(int role, const QVariant &value) override;
    void read(QDataStream &in) override;
    void write(QDataStream &out) const override;

    // Reading and writing any table cell: a cell item's own text()/setText()
    // when `item` is one, else Qt's plain text()/setText(). A null item reads
    // as "" and ignores writes.
    static QString itemText(const QTableWidgetItem *item);
    static void setItemText(QTableWidgetItem *item, const QString &text);

    // A label whose row or column number does not fit an int reads as this
    // index there, which no table reaches.
    static constexpr int LabelBeyond = 2147483647;

private:
    // What a formula cell keeps beside its text. Plain cells, nearly every
    // cell of a loaded file, carry none of it: a table of 10^5 rows holds
    // hundreds of thousands of items.
    struct FormulaState
    {
        std::optional<QString> formula;
        std::optional<QStringList> args;
        std::optional<QString> result;
        std::optional<fitcore::Number> value;
    };

    std::optional<std::pair<QString, std::optional<fitcore::Number>>> _calc_formula(const QString &text);
    FormulaState &formulaState();
    QTableWidgetItem rolesWithRawText() const;
    void keepShownTextInRoles();

    QString m_raw_data;
    // Present exactly for a formula cell, even one whose formula failed.
    std::unique_ptr<FormulaState> m_formula_state;
    bool m_shows_raw = true; // the display and edit roles read as m_raw_data
    bool m_format = false;
    bool m_sci = false;
    std::optional<int> m_dec;
};
