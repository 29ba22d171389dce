// Rules of the main window that need no window: data pairs, placeholders,
// file suffixes, numbers in a text, the input line's keys.
#include "widget/inputkeys.h"
#include "widget/widget.h"
#include "widget/widget_logic.h"

#include "sheetgriditem/clevertablewidgetitem.h"

#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <limits>

using namespace widgetlogic;
using Doubles = std::vector<double>;

// Test class whose private slots QtTest runs as tests: each slot ending in _data fills a table of
// rows, and the slot with the same name minus the suffix then runs once per row, reading that
// row's columns with QFETCH or checking them with QTEST.
class TestWidgetLogic : public QObject
{
    Q_OBJECT

private slots:
    void fillPlaceholders_data();
    void fillPlaceholders();
    void fileFormat_data();
    void fileFormat();
    void numbersInText_data();
    void numbersInText();
    void cellNumber_data();
    void cellNumber();
    void formattedCellGivesItsExactNumber();
    void pairsNeverMixRows();
    void pairsOfOneColumnAndBadColumns();
    void listText();
    void inputKeyRole_data();
    void inputKeyRole();
    void typedTextNeedsNoAltOrCtrl_data();
    void typedTextNeedsNoAltOrCtrl();
    void cellTextOfAKey_data();
    void cellTextOfAKey();
    void neighbourCell_data();
    void neighbourCell();
};

// Registers KeyRole with Qt's meta-type system so it can be a column type in addColumn and be read
// back by QFETCH and QTEST in the key tests below.
Q_DECLARE_METATYPE(inputkeys::KeyRole)

void TestWidgetLogic::fillPlaceholders_data()
{
    // Each {} in format takes the next value in order; the rows pin down that surplus values are
    // dropped and surplus placeholders stay as a literal {}.
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("expected");
    QTest::newRow("column label") << "第{}列 : {}" << QStringList{"1", "A"} << "第1列 : A";
    QTest::newRow("english") << "Column {}: {}" << QStringList{"27", "AA"} << "Column 27: AA";
    QTest::newRow("empty header") << "第{}列 : {}" << QStringList{"3", ""} << "第3列 : ";
    // The first value is itself "{}" and fills the first slot, and the second slot gets "x{}"; the
    // expected text shows inserted values are never scanned again for placeholders.
    QTest::newRow("braces in a value stay") << "第{}列 : {}" << QStringList{"{}", "x{}"} << "第{}列 : x{}";
    QTest::newRow("too few placeholders") << "{}" << QStringList{"a", "b"} << "a";
    QTest::newRow("too few values") << "{} {}" << QStringList{"a"} << "a {}";
}

void TestWidgetLogic::fillPlaceholders()
{
    QFETCH(QString, format);
    QFETCH(QStringList, values);
    QFETCH(QString, expected);
    QCOMPARE(widgetlogic::fillPlaceholders(format, values), expected);
}

void TestWidgetLogic::fileFormat_data()
{
    // The format column holds the enum as an int, so fileFormat() casts the result the same way
    // before comparing. The suffix check is case-sensitive and only the last suffix counts:
    // "data.CSV" and "a.csv.bak" both give Unsupported.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("csv") << "/tmp/data.csv" << int(FileFormat::Csv);
    QTest::newRow("xlsx") << "/tmp/data.xlsx" << int(FileFormat::Xlsx);
    QTest::newRow("xls") << "/tmp/data.xls" << int(FileFormat::Xls);
    QTest::newRow("upper CSV") << "data.CSV" << int(FileFormat::Unsupported);
    QTest::newRow("mixed Xlsx") << "data.Xlsx" << int(FileFormat::Unsupported);
    QTest::newRow("txt") << "data.txt" << int(FileFormat::Unsupported);
    QTest::newRow("no suffix") << "Flow-PressureDrop" << int(FileFormat::Unsupported);
    QTest::newRow("csv inside the name") << "a.csv.bak" << int(FileFormat::Unsupported);
}

void TestWidgetLogic::fileFormat()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QCOMPARE(int(fileFormatOf(name)), format);
}

void TestWidgetLogic::numbersInText_data()
{
    // A sign joins the number after it, so "3-4" gives 3 and -4. A point with no digit before it
    // is dropped, so ".5" gives 5. A second point starts a new number ("1.2.3" gives 1.2 and 3).
    // An "e" with no digits after it is ignored. Full-width digits count as digits.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Doubles>("expected");
    QTest::newRow("assignments") << "x=1.5,y=-2e3,z=7.0" << Doubles{1.5, -2000.0, 7.0};
    QTest::newRow("sign joins the next number") << "3-4" << Doubles{3.0, -4.0};
    QTest::newRow("leading point") << ".5" << Doubles{5.0};
    QTest::newRow("two points") << "1.2.3" << Doubles{1.2, 3.0};
    QTest::newRow("bare e") << "1e" << Doubles{1.0};
    QTest::newRow("upper exponent") << "1E+05" << Doubles{100000.0};
    // Here an underscore splits "1_000" into 1 and 0, while cellNumber below reads the same text
    // as 1000.
    QTest::newRow("underscore splits") << "1_000" << Doubles{1.0, 0.0};
    QTest::newRow("empty") << "" << Doubles{};
    QTest::newRow("no digits") << "abc, def" << Doubles{};
    QTest::newRow("full-width digits") << QString::fromUtf8("x=１２") << Doubles{12.0};
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("٣٫") << Doubles{3.0};
}

void TestWidgetLogic::numbersInText()
{
    QFETCH(QString, text);
    QFETCH(Doubles, expected);
    // QCOMPARE on the two vectors needs the same length and each element equal in order, so
    // "x=1.5,y=-2e3,z=7.0" must give exactly 1.5, -2000 and 7.
    QCOMPARE(Widget::filterStringToList(text), expected);
}

void TestWidgetLogic::cellNumber_data()
{
    // A cell is a number with blanks around it, one underscore between digits, a point at either
    // end, an exponent, inf or NaN. "1e999" overflows to infinity rather than being refused. A
    // decimal comma, hex, an inner blank, a double underscore, empty text and blank text give no
    // number.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "1" << true << 1.0;
    QTest::newRow("blanks around") << " 2 " << true << 2.0;
    QTest::newRow("underscore") << "1_000" << true << 1000.0;
    QTest::newRow("trailing point") << "5." << true << 5.0;
    QTest::newRow("leading point") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    QTest::newRow("minus inf") << "-inf" << true << -std::numeric_limits<double>::infinity();
    QTest::newRow("overflow") << "1e999" << true << std::numeric_limits<double>::infinity();
    // This row can pass only because QCOMPARE on doubles counts two NaNs as equal, which plain ==
    // would not.
    QTest::newRow("NaN") << "NaN" << true << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("full-width") << QString::fromUtf8("４２") << true << 42.0;
    QTest::newRow("text") << "abc" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("one blank") << " " << false << 0.0;
    QTest::newRow("decimal comma") << "1,5" << false << 0.0;
    QTest::newRow("hex") << "0x1A" << false << 0.0;
    QTest::newRow("inner blank") << "1 000" << false << 0.0;
    QTest::newRow("double underscore") << "1__0" << false << 0.0;
}

void TestWidgetLogic::cellNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    // The item belongs to no table, so cellNumber must work from the item alone.
    const CleverTableWidgetItem item(text);
    const auto number = widgetlogic::cellNumber(&item);
    QCOMPARE(number.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*number, value);
    // A null item gives an empty optional rather than a crash, so the result of
    // QTableWidget::item() for an empty cell can be passed straight in.
    QVERIFY(!widgetlogic::cellNumber(nullptr).has_value());
}

void TestWidgetLogic::formattedCellGivesItsExactNumber()
{
    // Shown as 3.14 under a two-decimal format, the cell still holds 3.14159.
    QTableWidget table(1, 1);
    // setItem gives the table ownership of the item, so this new is freed along with the table.
    auto *cell = new CleverTableWidgetItem("3.14159");
    table.setItem(0, 0, cell);
    // With two decimals the display rounds to "3.14", but cellNumber must still return 3.14159, so
    // numbers read from cells do not depend on how they are shown.
    cell->setFormat(2);
    QCOMPARE(cell->displayText(), QStringLiteral("3.14"));
    QCOMPARE(widgetlogic::cellNumber(cell), std::optional<double>(3.14159));
}

void TestWidgetLogic::pairsNeverMixRows()
{
    // X blank in the second row, Y blank in the third: the pairs come from rows
    // 1 and 4 only, each from one row.
    QTableWidget table(4, 2);
    // Row 2 has no X item and row 3 has a blank Y, so both rows drop out. The pairs are (1,10) and
    // (4,40), and x and y keep the same length with index i of each from one row.
    const QStringList xs{"1", "", "3", "4"};
    const QStringList ys{"10", "20", " ", "40"};
    for (int row = 0; row < 4; ++row) {
        if (!xs[row].isEmpty())
            table.setItem(row, 0, new CleverTableWidgetItem(xs[row]));
        table.setItem(row, 1, new CleverTableWidgetItem(ys[row]));
    }
    const DataLists lists = readDataPairs(table, 0, 1);
    QCOMPARE(lists.x, (Doubles{1.0, 4.0}));
    QCOMPARE(lists.y, (Doubles{10.0, 40.0}));

    // A text cell beside a number drops the whole row.
    table.setItem(3, 1, new CleverTableWidgetItem("abc"));
    const DataLists fewer = readDataPairs(table, 0, 1);
    QCOMPARE(fewer.x, (Doubles{1.0}));
    QCOMPARE(fewer.y, (Doubles{10.0}));
}

void TestWidgetLogic::pairsOfOneColumnAndBadColumns()
{
    // «1», « 2 », «abc», "", " ", a formula result, a failed formula, no item.
    QTableWidget table(8, 1);
    // Expected per row: 1, 2, dropped, dropped, dropped, 2 from the formula, dropped for the
    // failing formula. Both column arguments are 0, so each kept cell gives both x and y.
    const QStringList texts{"1", " 2 ", "abc", "", " ", "=1+1", "=A99", QString()};
    // The loop stops at 7, so the eighth row gets no item at all; this tests a missing item, not
    // an empty one.
    for (int row = 0; row < 7; ++row)
        table.setItem(row, 0, new CleverTableWidgetItem(texts[row]));
    const DataLists lists = readDataPairs(table, 0, 0);
    QCOMPARE(lists.x, (Doubles{1.0, 2.0, 2.0}));
    QCOMPARE(lists.y, lists.x);

    // A column outside the table, whether negative or past the single column as with 5, gives
    // empty lists instead of reading cells.
    QVERIFY(readDataPairs(table, -1, 0).x.empty());
    QVERIFY(readDataPairs(table, 0, 5).y.empty());
}

void TestWidgetLogic::listText()
{
    // Each double is written with at least one decimal ("2.0"), a small value in exponent form
    // with two exponent digits ("1e-05"), all between brackets and separated by ", "; an empty
    // list gives "[]".
    QCOMPARE(widgetlogic::listText({2.0, 4.0, 1e-5}), QStringLiteral("[2.0, 4.0, 1e-05]"));
    QCOMPARE(widgetlogic::listText({}), QStringLiteral("[]"));
    QCOMPARE(widgetlogic::intText(-12), QStringLiteral("-12"));
}

void TestWidgetLogic::inputKeyRole_data()
{
    using inputkeys::KeyRole;
    // Return and keypad Enter act alike. Alt turns them into a line break even with Ctrl or Shift.
    // Ctrl without Alt ends editing. Shift reverses direction, and Shift+Tab counts as Backtab.
    // Tab with Ctrl or Alt, and keys with no role such as Delete or Alt+Down, give Text.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<KeyRole>("role");
    // Plain ints, so combinations such as shift | keypad are int ORs that fit the int column;
    // inputKeyRole() rebuilds the flags with Qt::KeyboardModifiers.
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << KeyRole::NextRow;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << KeyRole::NextRow;
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << shift << KeyRole::PreviousRow;
    QTest::newRow("Shift+keypad Enter") << int(Qt::Key_Enter) << (shift | keypad) << KeyRole::PreviousRow;
    QTest::newRow("Alt+Return") << int(Qt::Key_Return) << alt << KeyRole::LineBreak;
    QTest::newRow("Alt+Shift+Enter") << int(Qt::Key_Enter) << (alt | shift) << KeyRole::LineBreak;
    QTest::newRow("Ctrl+Alt+Return") << int(Qt::Key_Return) << (ctrl | alt) << KeyRole::LineBreak;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << KeyRole::EndEdit;
    QTest::newRow("Ctrl+Shift+Return") << int(Qt::Key_Return) << (ctrl | shift) << KeyRole::EndEdit;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << none << KeyRole::EndEdit;
    QTest::newRow("Ctrl+Escape") << int(Qt::Key_Escape) << ctrl << KeyRole::EndEdit;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << KeyRole::NextColumn;
    QTest::newRow("Backtab") << int(Qt::Key_Backtab) << none << KeyRole::PreviousColumn;
    QTest::newRow("Shift+Backtab") << int(Qt::Key_Backtab) << shift << KeyRole::PreviousColumn;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Tab) << shift << KeyRole::PreviousColumn;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << ctrl << KeyRole::Text;
    QTest::newRow("Alt+Tab") << int(Qt::Key_Tab) << alt << KeyRole::Text;
    QTest::newRow("A") << int(Qt::Key_A) << none << KeyRole::Text;
    QTest::newRow("Alt+A") << int(Qt::Key_A) << alt << KeyRole::Text;
    QTest::newRow("Del") << int(Qt::Key_Delete) << none << KeyRole::Text;
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << alt << KeyRole::Text;
}

void TestWidgetLogic::inputKeyRole()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // QTEST checks the result against the current row's "role" column, which relies on the KeyRole
    // registration above.
    QTEST(inputkeys::keyRole(key, Qt::KeyboardModifiers(modifiers)), "role");
}

void TestWidgetLogic::typedTextNeedsNoAltOrCtrl_data()
{
    // Alt or Ctrl, alone or together, mean a key types no text; Shift and the keypad flag alone do
    // not.
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("noText");
    QTest::newRow("none") << int(Qt::NoModifier) << false;
    QTest::newRow("Shift") << int(Qt::ShiftModifier) << false;
    QTest::newRow("keypad") << int(Qt::KeypadModifier) << false;
    QTest::newRow("Alt") << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+Shift") << int(Qt::AltModifier | Qt::ShiftModifier) << true;
    QTest::newRow("Ctrl") << int(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+Alt") << int(Qt::ControlModifier | Qt::AltModifier) << true;
}

void TestWidgetLogic::typedTextNeedsNoAltOrCtrl()
{
    QFETCH(int, modifiers);
    QTEST(inputkeys::typesNoText(Qt::KeyboardModifiers(modifiers)), "noText");
}

void TestWidgetLogic::cellTextOfAKey_data()
{
    // Printable text types into the cell. Empty text, the control characters "\r", "\t" and "\b",
    // and the Delete and Escape rows do not, nor does any text sent with Alt or Ctrl.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("typed");
    QTest::newRow("a letter") << "x" << int(Qt::NoModifier) << true;
    QTest::newRow("Shift+letter") << "X" << int(Qt::ShiftModifier) << true;
    QTest::newRow("keypad digit") << "5" << int(Qt::KeypadModifier) << true;
    QTest::newRow("space") << " " << int(Qt::NoModifier) << true;
    // This character is a UTF-16 surrogate pair, so the QString has length 2 yet must still count
    // as typed.
    QTest::newRow("a character beyond the basic plane") << QString::fromUtf8("\U0001F600") << int(Qt::NoModifier)
                                                        << true;
    QTest::newRow("no text (an arrow)") << "" << int(Qt::NoModifier) << false;
    QTest::newRow("Return") << "\r" << int(Qt::NoModifier) << false;
    QTest::newRow("Tab") << "\t" << int(Qt::NoModifier) << false;
    QTest::newRow("Backspace") << "\b" << int(Qt::NoModifier) << false;
    QTest::newRow("Delete") << "\x7f" << int(Qt::NoModifier) << false;
    QTest::newRow("Escape") << "\x1b" << int(Qt::NoModifier) << false;
    QTest::newRow("Alt+letter") << "a" << int(Qt::AltModifier) << false;
    QTest::newRow("Ctrl+letter") << "\x01" << int(Qt::ControlModifier) << false;
}

void TestWidgetLogic::cellTextOfAKey()
{
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QTEST(inputkeys::typesCellText(text, Qt::KeyboardModifiers(modifiers)), "typed");
}

void TestWidgetLogic::neighbourCell_data()
{
    using inputkeys::KeyRole;
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::addColumn<KeyRole>("role");
    // When toRow is -1, neighbourCell() expects no cell and never reads toCol.
    QTest::addColumn<int>("toRow"); // -1: none
    QTest::addColumn<int>("toCol");
    // Rows and columns are zero-based: moving down from (0,0) gives (1,0), while moving up from
    // row 0 or left from column 0 gives no cell. No row here tests a lower or right edge.
    QTest::newRow("below") << 2 << 3 << KeyRole::NextRow << 3 << 3;
    QTest::newRow("above") << 2 << 3 << KeyRole::PreviousRow << 1 << 3;
    QTest::newRow("right") << 2 << 3 << KeyRole::NextColumn << 2 << 4;
    QTest::newRow("left") << 2 << 3 << KeyRole::PreviousColumn << 2 << 2;
    QTest::newRow("above the first row") << 0 << 3 << KeyRole::PreviousRow << -1 << -1;
    QTest::newRow("left of the first column") << 2 << 0 << KeyRole::PreviousColumn << -1 << -1;
    QTest::newRow("below A1") << 0 << 0 << KeyRole::NextRow << 1 << 0;
    // Roles other than the four moves give no neighbour, even from the middle of the grid.
    QTest::newRow("line break stays") << 2 << 3 << KeyRole::LineBreak << -1 << -1;
    QTest::newRow("end of editing stays") << 2 << 3 << KeyRole::EndEdit << -1 << -1;
    QTest::newRow("text stays") << 2 << 3 << KeyRole::Text << -1 << -1;
}

void TestWidgetLogic::neighbourCell()
{
    QFETCH(int, row);
    QFETCH(int, col);
    QFETCH(inputkeys::KeyRole, role);
    QFETCH(int, toRow);
    QFETCH(int, toCol);
    const auto to = inputkeys::neighbour({row, col}, role);
    // Return early here, because when no cell is expected only the empty optional is checked.
    if (toRow < 0) {
        QVERIFY(!to.has_value());
        return;
    }
    QVERIFY(to.has_value());
    QCOMPARE(*to, (inputkeys::Cell{toRow, toCol}));
}

// QTEST_MAIN builds main(), creating the application object that QTableWidget needs and running
// every private slot. The .moc include supplies the meta-object code for the Q_OBJECT class
// declared in this .cpp.
QTEST_MAIN(TestWidgetLogic)
#include "test_widget_logic.moc"
