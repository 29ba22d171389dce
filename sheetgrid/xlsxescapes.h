#pragma once
// The escapes of .xlsx strings, both ways. Every string of a workbook (inline
// strings, the shared-string table, formula results) may write a UTF-16 unit
// as _xHHHH_ (four hexadecimal digits, either case); that is how characters
// XML cannot hold are stored, and a literal "_" that begins such a form is
// itself escaped as _x005F_. The reader decodes every string by that rule.
// Readers differ: some decode only some units (controls, "_", surrogates,
// U+FFFE, U+FFFF) and also take one to three digits (_xD_ for a carriage
// return), others decode nothing. The writer stores every text so that it
// decodes to itself by the rule and by the lax reading alike.

#include <QString>
#include <QStringView>

namespace xlsxfile {

// The text a stored string stands for: each _xHHHH_ replaced by its unit
// (_x005F_x0041_ gives _x0041_: decoding goes on after each escape). A high
// surrogate followed by a low one make one character; a surrogate without its
// partner becomes U+FFFD, as it does in every reader.
QString decodeEscapes(const QString &stored);

// `text` as the writer library is handed it, for a stored string that
// decodes to `text`: U+0000, U+FFFE and U+FFFF (which XML cannot hold; the
// first would also end the library's C string) written _xHHHH_, and the "_"
// of every literal _xH_, _xHH_, _xHHH_ and _xHHHH_ written _x005F_ - also
// where the "_" that ends it is a character stored as an escape (as in
// "_x0041" before a carriage return), since an escape begins with "_". The
// library itself writes the other characters XML cannot hold, the controls
// U+0001 to U+001F but tab and line feed, as _xHHHH_ (a carriage return too:
// XML holds it, but a parser reads it as a line feed). A surrogate without
// its partner must not reach it: it has no stored form.
QString libraryText(const QString &text);

} // namespace xlsxfile
