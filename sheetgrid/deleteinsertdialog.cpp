// The delete and insert chooser: four exclusive options, each with a one-letter
// key, and OK / Cancel.

#include "sheetgrid/deleteinsertdialog.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <exception>

namespace {

// Indexed like the options A to D, so chosen_message turns the position of the first checked
// option into the message at the same index; kInsertMessages keeps the same order.
constexpr const char *kDeleteMessages[4] = {"Move Left", "Move Up", "Delete Selected Rows", "Delete Selected Cols"};
constexpr const char *kInsertMessages[4] = {"Move Right", "Move Down", "Insert Rows Above", "Insert Cols Left"};

} // namespace

// Made without a parent, so it is a window of its own; the widgets made below get the dialog as
// parent once their layouts are installed on it.
DeleteInsertDialog::DeleteInsertDialog(const QString &dialog_type) : QDialog(nullptr), dialog_type(dialog_type)
{
    setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    // The mode is fixed here once, and the same text titles both the window and the group box.
    dialog_typ_ch = is_delete_mode() ? tr("删除") : tr("插入");
    setWindowTitle(dialog_typ_ch);
    resize(250, 150);

    groupBox = new QGroupBox(dialog_typ_ch);
    groupBox->setFlat(true);
    radioButtonA = new QRadioButton;
    radioButtonB = new QRadioButton;
    radioButtonC = new QRadioButton;
    radioButtonD = new QRadioButton;
    // One layout, one parent: the four options exclude each other.
    auto *options = new QVBoxLayout;
    for (QRadioButton *option : {radioButtonA, radioButtonB, radioButtonC, radioButtonD})
        options->addWidget(option);
    groupBox->setLayout(options);

    buttonOK = new QPushButton(tr("确定"));
    buttonCancel = new QPushButton(tr("取消"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(buttonOK);
    buttons->addWidget(buttonCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(groupBox);
    layout->addLayout(buttons);

    // Cancel closes without emitting either signal.
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::close);
    // Must come after all buttons exist: it sets their texts, their shortcuts and the one OK
    // connection that fits the mode.
    _preperation();
}

bool DeleteInsertDialog::is_delete_mode() const
{
    // Compared after lower-casing, so "Delete" and "DELETE" also select delete mode; any other
    // text, the empty one included, gives insert mode.
    return dialog_type.toLower() == QLatin1String("delete");
}

void DeleteInsertDialog::_preperation()
{
    const bool deleting = is_delete_mode();
    if (deleting) {
        radioButtonA->setText(tr("右侧单元格左移(L)"));
        radioButtonB->setText(tr("下方单元格上移(U)"));
        radioButtonC->setText(tr("整行(R)"));
        radioButtonD->setText(tr("整列(C)"));
    } else {
        radioButtonA->setText(tr("活动单元格右移(R)"));
        radioButtonB->setText(tr("活动单元格下移(D)"));
        radioButtonC->setText(tr("整行(R)"));
        radioButtonD->setText(tr("整列(C)"));
    }
    // In insert mode R belongs to two options: Qt treats the key as ambiguous
    // and checks neither; the mouse still reaches both.
    const char *const keys[4] = {deleting ? "L" : "R", deleting ? "U" : "D", "R", "C"};
    QRadioButton *const options[4] = {radioButtonA, radioButtonB, radioButtonC, radioButtonD};
    for (int i = 0; i < 4; ++i) {
        // The shortcuts belong to the dialog, so they act while its window is active, whichever of
        // its widgets has focus.
        auto *shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys[i])), this);
        connect(shortcut, &QShortcut::activated, options[i], &QAbstractButton::toggle);
    }
    // Only one of the two slots is connected, so OK in a given mode emits only that mode's signal.
    if (deleting)
        connect(buttonOK, &QPushButton::clicked, this, &DeleteInsertDialog::delete_button_ok_clicked);
    else
        connect(buttonOK, &QPushButton::clicked, this, &DeleteInsertDialog::insert_button_ok_clicked);
}

QString DeleteInsertDialog::chosen_message(const char *const (&messages)[4]) const
{
    const QRadioButton *const options[4] = {radioButtonA, radioButtonB, radioButtonC, radioButtonD};
    for (int i = 0; i < 4; ++i) {
        // The first checked option, counted from A, decides the message.
        if (options[i]->isChecked())
            return QString::fromLatin1(messages[i]);
    }
    return QString();
}

void DeleteInsertDialog::delete_button_ok_clicked()
{
    // A std::exception that reaches emit is logged and not passed on, so close() below still runs.
    try {
        // The receiver changes the table here, while the dialog is still open.
        emit DelSignal(chosen_message(kDeleteMessages));
    } catch (const std::exception &e) {
        qWarning("DeleteInsertDialog: the chosen deletion failed: %s", e.what());
    }
    close();
}

void DeleteInsertDialog::insert_button_ok_clicked()
{
    // Same shape as the delete slot: report the choice, log a failure, then close.
    try {
        emit InsertSignal(chosen_message(kInsertMessages));
    } catch (const std::exception &e) {
        qWarning("DeleteInsertDialog: the chosen insertion failed: %s", e.what());
    }
    close();
}
