#pragma once
// The small chooser in which the user decides how a deletion or an insertion
// treats the cells around the selection. On OK it reports the chosen option
// as a fixed English message through DelSignal (delete mode) or InsertSignal
// (insert mode) and closes; it changes no table itself.
//
// Messages, options A to D from top to bottom:
//   delete mode: "Move Left", "Move Up", "Delete Selected Rows", "Delete Selected Cols"
//   insert mode: "Move Right", "Move Down", "Insert Rows Above", "Insert Cols Left"
// OK with no option checked sends the empty message.

#include <QDialog>
#include <QString>

class QGroupBox;
class QPushButton;
class QRadioButton;

class DeleteInsertDialog : public QDialog
{
    Q_OBJECT

public:
    // Delete mode when `dialog_type` is "delete" in any case, insert mode otherwise.
    explicit DeleteInsertDialog(const QString &dialog_type);

    QString dialog_type;
    QString dialog_typ_ch;
    QGroupBox *groupBox = nullptr;
    QRadioButton *radioButtonA = nullptr;
    QRadioButton *radioButtonB = nullptr;
    QRadioButton *radioButtonC = nullptr;
    QRadioButton *radioButtonD = nullptr;
    QPushButton *buttonOK = nullptr;
    QPushButton *buttonCancel = nullptr;

    bool is_delete_mode() const;

signals:
    void DelSignal(const QString &message);
    void InsertSignal(const QString &message);

public slots:
    void delete_button_ok_clicked();
    void insert_button_ok_clicked();

private:
    void _preperation();
    // The message of the first checked option, or "" when none is checked.
    QString chosen_message(const char *const (&messages)[4]) const;
};
