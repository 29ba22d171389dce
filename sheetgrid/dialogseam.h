#pragma once
// Every modal message box, file dialog and simple input dialog of the program is
// asked for through these functions, so tests can answer them without a person.
// With no handler installed the real Qt dialogs are shown.

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace dialogseam {

struct MessageRequest
{
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

struct FileRequest
{
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString caption;
    QString directory;
    QString filter;
};

struct FileAnswer
{
    QString fileName; // empty: cancelled
    QString selectedFilter;
};

struct TextRequest
{
    QString title;
    QString label;
    QString text;
};

struct ItemRequest
{
    QString title;
    QString label;
    QStringList items;
    int current = 0;
};

using MessageHandler = std::function<QMessageBox::StandardButton(QWidget *, const MessageRequest &)>;
using FileHandler = std::function<FileAnswer(QWidget *, const FileRequest &)>;
// An empty optional means the user cancelled.
using TextHandler = std::function<std::optional<QString>(QWidget *, const TextRequest &)>;
using ItemHandler = std::function<std::optional<QString>(QWidget *, const ItemRequest &)>;

QMessageBox::StandardButton message(QWidget *parent, const MessageRequest &request);
FileAnswer fileName(QWidget *parent, const FileRequest &request);
std::optional<QString> text(QWidget *parent, const TextRequest &request);
std::optional<QString> item(QWidget *parent, const ItemRequest &request);

// Convenience wrappers with QMessageBox's static-function shapes.
QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text);
QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Install a handler (an empty one restores the real dialogs); returns the previous one.
MessageHandler setMessageHandler(MessageHandler handler);
FileHandler setFileHandler(FileHandler handler);
TextHandler setTextHandler(TextHandler handler);
ItemHandler setItemHandler(ItemHandler handler);

} // namespace dialogseam
