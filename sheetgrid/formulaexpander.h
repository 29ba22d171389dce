#pragma once
// FormulaExpander: the dialog of the formula fill. It asks for the base cell
// inside the selected block and the base formula, checks both while the user
// types, and enables its only button when both are sound.

#include <QDialog>
#include <QString>
#include <QTableWidgetSelectionRange>

// True for a formula text the fill accepts: after blanks, "=" and an
// expression that passes the expression language's check and compiles.
// Nothing is evaluated, so names and cell references need no values.
bool fillFormulaAccepted(const QString &text);

class CleverTableWidget;
class CleverTableWidgetItem;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class FormulaExpander : public QDialog
{
    Q_OBJECT

public:
    // Gives the block's top-left and bottom-right cells cell items (they keep
    // them whatever the user does), builds the dialog and checks its fields.
    FormulaExpander(CleverTableWidget *parent, const QTableWidgetSelectionRange &selected_region);

    // The base-cell field names a cell inside the block.
    bool label_ok = true;
    // The formula field holds a formula the expression language accepts.
    bool formula_ok = false;
    QTableWidgetSelectionRange selected_region;
    // The item of the base cell; null while the base names a cell outside the table.
    CleverTableWidgetItem *base_item = nullptr;
    QString base_label;
    CleverTableWidgetItem *last_item = nullptr;
    QString last_label;
    CleverTableWidget *table = nullptr;

    QVBoxLayout *layout = nullptr;
    QLabel *item_label = nullptr;
    QLineEdit *item_edit = nullptr;
    QLabel *formula_label = nullptr;
    QLineEdit *formula_edit = nullptr;
    QLabel *range_label = nullptr;
    QLineEdit *range_edit = nullptr;
    QPushButton *ok_button = nullptr;

    void initUI();

signals:
    void ButtonStateSignal();

public slots:
    void _item_edit_text_changed_(const QString &text);
    void _formula_edit_text_changed_(const QString &text);
    void _set_ok_button_state_();
};
