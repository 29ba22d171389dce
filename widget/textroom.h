#pragma once
// Room for texts whose length the form cannot know beforehand (translations,
// computed results): a widget grows to show its text whole as far as its row
// can give way, and keeps the form's own size whenever the text fits.

class QLineEdit;
class QString;
class QTableView;
class QWidget;

namespace textroom {

// The width `edit` needs to show `text` whole, frame and margins included.
int lineEditWidth(const QLineEdit &edit, const QString &text);

// Gives `edit` the width that `text` needs, as far as the other widgets of
// the row it stands in can shrink; a text that fits leaves the form's width.
void fitLineEdit(QLineEdit &edit, const QString &text);

// Widens `column` to what its cells need when they are cut; otherwise the
// column keeps the header's default width.
void fitColumn(QTableView &table, int column);

// The width a window manager needs to show the title of `window` whole in
// its title bar, beside the window's icon and buttons.
int titleWidth(const QWidget &window);

// Gives `window`, laid out and titled but not shown yet, the width its title
// needs where its layout asks for less; otherwise it opens at its layout's
// size, as it would anyway.
void fitTitle(QWidget &window);

} // namespace textroom
