#pragma once
// Room for texts whose length the form cannot know beforehand (translations,
// computed results): a widget grows to show its text whole as far as its row
// can give way, and keeps the form's own size whenever the text fits.

class QLineEdit;
class QString;
class QTableView;

namespace textroom {

// The width `edit` needs to show `text` whole, frame and margins included.
int lineEditWidth(const QLineEdit &edit, const QString &text);

// Gives `edit` the width that `text` needs, as far as the other widgets of
// the row it stands in can shrink; a text that fits leaves the form's width.
void fitLineEdit(QLineEdit &edit, const QString &text);

// Widens `column` to what its cells need when they are cut; otherwise the
// column keeps the header's default width.
void fitColumn(QTableView &table, int column);

} // namespace textroom
