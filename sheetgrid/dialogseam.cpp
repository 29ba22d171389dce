/*
 * Routes every message box, file dialog and text or item prompt through one function per kind.
 * That function hands the request to a replacement handler when one is installed, and otherwise
 * builds the matching Qt dialog from the request's fields. Handlers live in one static slot per
 * handler type, shared by all callers, and the set functions swap them. The warning, critical,
 * information and question helpers only build a MessageRequest and go through message, so an
 * installed message handler answers them too.
 */
#include "dialogseam.h"

#include <QFileDialog>
#include <QInputDialog>

#include <utility>

namespace dialogseam {

namespace {

// The replacement of one kind of dialog, one per handler type (each takes its
// own request type); empty: the real dialog runs.
template <typename Handler>
Handler &installed()
{
    static Handler handler;
    return handler;
}

template <typename Handler>
Handler install(Handler handler)
{
    // The new handler takes the slot and the old one is returned, so a test can put the previous
    // handler back when it is done.
    return std::exchange(installed<Handler>(), std::move(handler));
}

} // namespace

QMessageBox::StandardButton message(QWidget *parent, const MessageRequest &request)
{
    if (installed<MessageHandler>())
        return installed<MessageHandler>()(parent, request);
    QMessageBox box(request.icon, request.title, request.text, request.buttons, parent);
    // NoButton leaves the choice of default to QMessageBox.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    // exec returns the clicked standard button as an int.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

FileAnswer fileName(QWidget *parent, const FileRequest &request)
{
    if (installed<FileHandler>())
        return installed<FileHandler>()(parent, request);
    FileAnswer answer;
    // Any mode but Open asks for a save name; cancelling either dialog leaves fileName empty, and
    // the chosen filter is written into selectedFilter.
    if (request.mode == FileRequest::Mode::Open)
        answer.fileName = QFileDialog::getOpenFileName(parent, request.caption, request.directory, request.filter,
                                                       &answer.selectedFilter);
    else
        answer.fileName = QFileDialog::getSaveFileName(parent, request.caption, request.directory, request.filter,
                                                       &answer.selectedFilter);
    return answer;
}

std::optional<QString> text(QWidget *parent, const TextRequest &request)
{
    if (installed<TextHandler>())
        return installed<TextHandler>()(parent, request);
    bool ok = false;
    QString value = QInputDialog::getText(parent, request.title, request.label, QLineEdit::Normal, request.text, &ok);
    // ok tells a cancel apart from an accepted empty text, since both give an empty string.
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<QString> item(QWidget *parent, const ItemRequest &request)
{
    if (installed<ItemHandler>())
        return installed<ItemHandler>()(parent, request);
    bool ok = false;
    // false keeps the list uneditable, so an accepted answer is one of the items; current picks
    // the one shown first.
    QString value = QInputDialog::getItem(parent, request.title, request.label, request.items, request.current, false, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text)
{
    return message(parent, {QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::NoButton});
}

QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text)
{
    return message(parent, {QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::NoButton});
}

QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text)
{
    return message(parent, {QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::NoButton});
}

QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                     QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    return message(parent, {QMessageBox::Question, title, text, buttons, defaultButton});
}

MessageHandler setMessageHandler(MessageHandler handler)
{
    return install(std::move(handler));
}

FileHandler setFileHandler(FileHandler handler)
{
    return install(std::move(handler));
}

TextHandler setTextHandler(TextHandler handler)
{
    return install(std::move(handler));
}

ItemHandler setItemHandler(ItemHandler handler)
{
    return install(std::move(handler));
}

} // namespace dialogseam
