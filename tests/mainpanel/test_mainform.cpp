// The main window's form built on a plain QWidget: object tree, layouts,
// initial values, sample tables, the enable links, icons.
#include "mainpanel/mainpanel.h"
#include "sheetgrid/clevertablewidget.h"
#include "sheetgriditem/clevertablewidgetitem.h"

#include <QAbstractItemView>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

// Each test builds a fresh form through this: top is declared before ui, so it already exists when
// the constructor runs setupUi on it. setupUi then fills ui with pointers to widgets and layouts
// created under top.
struct Form
{
    QWidget top;
    Ui_Widget ui;
    Form() { ui.setupUi(&top); }
};

// Every named member of the form in member order, with its class and the
// object name of its QObject parent.
struct Named
{
    // The member's identifier as written in Ui_Widget; it is also the object name the object must
    // carry.
    const char *name;
    QObject *object;
    const char *className;
    // Object name of the QObject parent. It can be a layout, as with headhbpx under
    // verticalLayout, or a Qt-internal object whose name starts with qt_.
    const char *parent;
};

// Stringizing the member gives its name and its pointer from one token, so the two entries of a
// row cannot drift apart.
#define M(member, cls, parent) Named{#member, ui.member, cls, parent}
QList<Named> namedMembers(const Ui_Widget &ui)
{
    // QTabWidget reparents its pages into its internal stacked widget, so tabIn, tabPlot and taOut
    // report this object as their parent rather than tabWidget.
    const char *stack = "qt_tabwidget_stackedwidget";
    // The list holds 90 rows, and objectTree checks that count. A new form member needs a row
    // here, placed in creation order among its siblings, because creationOrderAmongSiblings
    // compares against this order.
    return {
        M(verticalLayout, "QVBoxLayout", "Widget"),
        M(headhbpx, "QHBoxLayout", "verticalLayout"),
        M(label, "QLabel", "Widget"),
        M(themeBtn, "QPushButton", "Widget"),
        M(aboutBtn, "QPushButton", "Widget"),
        M(tabWidget, "QTabWidget", "Widget"),
        M(tabIn, "QWidget", stack),
        M(verticalLayout_3, "QVBoxLayout", "tabIn"),
        M(hhbox, "QHBoxLayout", "verticalLayout_3"),
        M(loadBtn, "QToolButton", "tabIn"),
        M(saveBtn, "QToolButton", "tabIn"),
        M(refreshBtn, "QToolButton", "tabIn"),
        M(label_16, "QLabel", "tabIn"),
        M(xDataBox, "QComboBox", "tabIn"),
        M(label_17, "QLabel", "tabIn"),
        M(yDataBox, "QComboBox", "tabIn"),
        M(horizontalLayout_6, "QHBoxLayout", "verticalLayout_3"),
        M(inputLabel, "QLabel", "tabIn"),
        M(inputEdit, "QTextEdit", "tabIn"),
        M(inputBtn, "QToolButton", "tabIn"),
        M(inputTable, "CleverTableWidget", "tabIn"),
        M(tabPlot, "QWidget", stack),
        M(verticalLayout_5, "QVBoxLayout", "tabPlot"),
        M(hbox1, "QHBoxLayout", "verticalLayout_5"),
        M(label_5, "QLabel", "tabPlot"),
        M(xLabelCheck, "QCheckBox", "tabPlot"),
        M(xLabelIn, "QLineEdit", "tabPlot"),
        M(label_11, "QLabel", "tabPlot"),
        M(decimalXBox, "QSpinBox", "tabPlot"),
        M(scientificXCheck, "QCheckBox", "tabPlot"),
        M(hbox2, "QHBoxLayout", "verticalLayout_5"),
        M(label_6, "QLabel", "tabPlot"),
        M(yLabelCheck, "QCheckBox", "tabPlot"),
        M(yLabelIn, "QLineEdit", "tabPlot"),
        M(label_12, "QLabel", "tabPlot"),
        M(decimalYBox, "QSpinBox", "tabPlot"),
        M(scientificYCheck, "QCheckBox", "tabPlot"),
        M(hhbox1, "QHBoxLayout", "verticalLayout_5"),
        M(titleDisplayCheck, "QCheckBox", "tabPlot"),
        M(titleIn, "QLineEdit", "tabPlot"),
        M(legendShowCheck, "QCheckBox", "tabPlot"),
        M(plotBtn, "QToolButton", "tabPlot"),
        M(setPlotBtn, "QToolButton", "tabPlot"),
        M(setPlotSizeBtn, "QToolButton", "tabPlot"),
        M(adjustPlotBtn, "QToolButton", "tabPlot"),
        M(savePlotBtn, "QToolButton", "tabPlot"),
        M(copyPlotBtn, "QToolButton", "tabPlot"),
        M(sarea, "QScrollArea", "tabPlot"),
        M(scontents, "QWidget", "qt_scrollarea_viewport"),
        M(horizontalLayout_2, "QHBoxLayout", "scontents"),
        M(sbox, "QVBoxLayout", "horizontalLayout_2"),
        M(taOut, "QWidget", stack),
        M(verticalLayout_2, "QVBoxLayout", "taOut"),
        M(splitter, "QSplitter", "taOut"),
        M(layoutWidget, "QWidget", "splitter"),
        M(vl1, "QVBoxLayout", "layoutWidget"),
        M(hl1, "QHBoxLayout", "vl1"),
        M(label_7, "QLabel", "layoutWidget"),
        M(comboBox, "QComboBox", "layoutWidget"),
        M(funcLabel, "QLabel", "layoutWidget"),
        M(label_13, "QLabel", "layoutWidget"),
        M(funcInput, "QLineEdit", "layoutWidget"),
        M(hl2, "QHBoxLayout", "vl1"),
        M(label_8, "QLabel", "layoutWidget"),
        M(numberSpin, "QSpinBox", "layoutWidget"),
        M(interceptCheck, "QCheckBox", "layoutWidget"),
        M(interceptIn, "QLineEdit", "layoutWidget"),
        M(outputTable, "CleverTableWidget", "layoutWidget"),
        M(horizontalLayout_4, "QHBoxLayout", "vl1"),
        M(label_9, "QLabel", "layoutWidget"),
        M(xIn, "QLineEdit", "layoutWidget"),
        M(calcYOut, "QToolButton", "layoutWidget"),
        M(yOut, "QLineEdit", "layoutWidget"),
        M(verticalLayoutWidget, "QWidget", "splitter"),
        M(vl2, "QVBoxLayout", "verticalLayoutWidget"),
        M(hbox5, "QHBoxLayout", "vl2"),
        M(label_4, "QLabel", "verticalLayoutWidget"),
        M(decimalOutBox, "QSpinBox", "verticalLayoutWidget"),
        M(scientificOutCheck, "QCheckBox", "verticalLayoutWidget"),
        M(fitBtn, "QToolButton", "verticalLayoutWidget"),
        M(horizontalLayout, "QHBoxLayout", "vl2"),
        M(refineCB, "QCheckBox", "verticalLayoutWidget"),
        M(refineSP, "QSpinBox", "verticalLayoutWidget"),
        M(curveBtn, "QToolButton", "verticalLayoutWidget"),
        M(outputEdit, "QTextEdit", "verticalLayoutWidget"),
        M(horizontalLayout_5, "QHBoxLayout", "vl2"),
        M(label_10, "QLabel", "verticalLayoutWidget"),
        M(yIn, "QLineEdit", "verticalLayoutWidget"),
        M(calcXOut, "QToolButton", "verticalLayoutWidget"),
        M(xOut, "QLineEdit", "verticalLayoutWidget"),
    };
}
#undef M

// Spacers are not QObjects and have no object name, so the stringized member name is the only
// label a failing check can show for them.
#define S(member) std::pair<const char *, QSpacerItem *>{#member, ui.member}
QList<std::pair<const char *, QSpacerItem *>> spacerMembers(const Ui_Widget &ui)
{
    // Nine spacers; objectTree expects exactly this count, and layoutContents uses these names to
    // label spacer items.
    return {S(horizontalSpacer),   S(hSpace1), S(horizontalSpacer_4), S(horizontalSpacer_5),
            S(hSpace2),            S(hSpace3), S(horizontalSpacer_2), S(horizontalSpacer_3),
            S(horizontalSpacer_6)};
}
#undef S

// What each layout holds, in order: widgets and layouts by object name,
// spacers by member name.
const QList<std::pair<const char *, QStringList>> kLayouts = {
    {"verticalLayout", {"headhbpx", "tabWidget"}},
    {"headhbpx", {"label", "horizontalSpacer", "themeBtn", "aboutBtn"}},
    {"verticalLayout_3", {"hhbox", "horizontalLayout_6", "inputTable"}},
    {"hhbox",
     {"loadBtn", "saveBtn", "hSpace1", "refreshBtn", "label_16", "xDataBox", "label_17",
      "yDataBox"}},
    {"horizontalLayout_6", {"inputLabel", "inputEdit", "inputBtn"}},
    {"verticalLayout_5", {"hbox1", "hbox2", "hhbox1", "sarea"}},
    {"hbox1",
     {"horizontalSpacer_4", "label_5", "xLabelCheck", "xLabelIn", "label_11", "decimalXBox",
      "scientificXCheck"}},
    {"hbox2",
     {"horizontalSpacer_5", "label_6", "yLabelCheck", "yLabelIn", "label_12", "decimalYBox",
      "scientificYCheck"}},
    {"hhbox1",
     {"hSpace2", "titleDisplayCheck", "titleIn", "legendShowCheck", "plotBtn", "setPlotBtn",
      "setPlotSizeBtn", "adjustPlotBtn", "savePlotBtn", "copyPlotBtn"}},
    {"horizontalLayout_2", {"sbox"}},
    {"sbox", {}},
    {"verticalLayout_2", {"splitter"}},
    {"vl1", {"hl1", "hl2", "outputTable", "horizontalLayout_4"}},
    {"hl1", {"label_7", "comboBox", "funcLabel", "label_13", "funcInput", "hSpace3"}},
    {"hl2", {"label_8", "numberSpin", "interceptCheck", "interceptIn", "horizontalSpacer_2"}},
    {"horizontalLayout_4", {"label_9", "xIn", "calcYOut", "yOut"}},
    {"vl2", {"hbox5", "horizontalLayout", "outputEdit", "horizontalLayout_5"}},
    {"hbox5", {"horizontalSpacer_3", "label_4", "decimalOutBox", "scientificOutCheck", "fitBtn"}},
    {"horizontalLayout", {"horizontalSpacer_6", "refineCB", "refineSP", "curveBtn"}},
    {"horizontalLayout_5", {"label_10", "yIn", "calcXOut", "xOut"}},
};

// The freedesktop icon name of each tool button.
const QList<std::pair<const char *, const char *>> kThemeIcons = {
    {"loadBtn", "folder-open"},
    {"saveBtn", "document-save"},
    {"refreshBtn", "system-reboot"},
    {"inputBtn", "go-down"},
    {"plotBtn", "view-refresh"},
    {"setPlotBtn", "document-properties"},
    {"setPlotSizeBtn", "view-fullscreen"},
    {"adjustPlotBtn", "zoom-fit-best"},
    {"savePlotBtn", "document-save-as"},
    {"copyPlotBtn", "edit-copy"},
    {"calcYOut", "media-seek-forward"},
    {"fitBtn", "media-playback-start"},
    {"curveBtn", "view-refresh"},
    {"calcXOut", "media-seek-backward"},
};

// Lists one column's texts from top to bottom. A cell that is empty or is not a
// CleverTableWidgetItem yields the marker text, so a comparison fails on the wrong item type as
// well as on wrong text.
QStringList columnTexts(const QTableWidget *table, int column)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row) {
        // dynamic_cast on a null item also gives null, so an empty cell takes the marker branch
        // instead of being dereferenced.
        const auto *cell = dynamic_cast<const CleverTableWidgetItem *>(table->item(row, column));
        texts << (cell ? cell->text() : QStringLiteral("<no cell item>"));
    }
    return texts;
}

// Snapshot of every named widget's enabled flag, keyed by object name, found recursively under
// top. Unnamed widgets and Qt-internal children (names starting with qt_) are left out, so only
// form members take part in the comparison.
QHash<QString, bool> enabledStates(const QWidget &top)
{
    QHash<QString, bool> states;
    for (const QWidget *w : top.findChildren<QWidget *>())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
            states.insert(w->objectName(), w->isEnabled());
    return states;
}

// The one editor a table's view shows, if any.
QLineEdit *openEditor(const QTableWidget *table)
{
    // Item-view editors are created as children of the viewport, so that is where to look. Only a
    // visible editor counts as open.
    for (QLineEdit *edit : table->viewport()->findChildren<QLineEdit *>())
        if (edit->isVisible())
            return edit;
    // Null means no editor is showing; tableEditing expects this after F2 and after typing.
    return nullptr;
}

// A window with a slot named the way connectSlotsByName links.
class SlotNamedWindow : public QWidget
{
    Q_OBJECT

public:
    // Counts calls of the by-name slot; slotsLinkedByName expects 1 after one click, so a
    // connection made twice would show as 2.
    int fitClicks = 0;

public slots:
    // The name follows on_<objectName>_<signal>, so the by-name linking that setupUi runs on this
    // window connects fitBtn's clicked() here.
    void on_fitBtn_clicked() { ++fitClicks; }
};

} // namespace

// QtTest runs initTestCase first and then the other private slots. Every test builds its own Form,
// so the only state shared between tests is the resource bundle and the icon theme that
// initTestCase sets up.
class TestMainForm : public QObject
{
    Q_OBJECT

private:
    // Holds the generated icon theme. The directory lives as long as the test object, so it stays
    // on disk for the whole run while the theme search path points at it.
    QTemporaryDir m_themeDir;

private slots:
    void initTestCase();
    void objectTree();
    void creationOrderAmongSiblings();
    void layoutContents();
    void objectNameOfTopWidget();
    void frame();
    void inputTab();
    void inputTableSample();
    void plotTab();
    void outputTabLeftPane();
    void outputTableSample();
    void outputTabRightPane();
    // The _data suffix makes QtTest run tableEditing once for each row added there.
    void tableEditing_data();
    void tableEditing();
    // Supplies one row per check box with the widgets it must switch.
    void enableLinks_data();
    void enableLinks();
    void setupUiFiresNoLink();
    void themeIcons();
    void curveButtonSharesPlotIcon();
    void windowIconFromBundle();
    void slotsLinkedByName();
    void retranslateLeavesUserStateAlone();
};

// Runs once before every other test. It checks the resource bundle and installs the icon theme
// that themeIcons and curveButtonSharesPlotIcon depend on.
void TestMainForm::initTestCase()
{
    // loading the form's library registers the bundle already
    QVERIFY(QFile::exists(QStringLiteral(":/image/curve.png")));
    registerResourceBundle();
    registerResourceBundle(); // a second call is harmless
    // The image is still found after the repeated registration, so registering twice did not
    // unregister or damage the bundle.
    QVERIFY(QFile::exists(QStringLiteral(":/image/curve.png")));
    // A small icon theme of our own, so that the buttons' theme icons resolve
    // whatever the machine has installed.
    QVERIFY(m_themeDir.isValid());
    // The folder name must match the Name in index.theme and the name given to setThemeName below,
    // or the theme is not found.
    const QString base = m_themeDir.path() + QStringLiteral("/kurvixtest");
    QVERIFY(QDir().mkpath(base + QStringLiteral("/16x16")));
    QFile index(base + QStringLiteral("/index.theme"));
    QVERIFY(index.open(QIODevice::WriteOnly));
    // The theme declares one fixed 16-pixel directory, so every icon is looked up as a 16x16 PNG
    // in it.
    index.write("[Icon Theme]\nName=kurvixtest\nDirectories=16x16\n\n[16x16]\nSize=16\nType=Fixed\n");
    index.close();
    // shade grows by 16 for each of the 14 entries: 0, 16, … up to 13*16 = 208, which stays inside
    // 0–255. view-refresh is listed twice, so its later save (shade 192) overwrites the earlier
    // one, and 13 files remain.
    int shade = 0;
    for (const auto &[button, name] : kThemeIcons) {
        Q_UNUSED(button);
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(QColor(shade, 255 - shade, 128));
        shade += 16;
        QVERIFY(image.save(base + QStringLiteral("/16x16/") + QLatin1String(name) + ".png"));
    }
    // The search path list is replaced, so only the temporary directory is searched for the
    // kurvixtest theme, whatever themes the machine has installed.
    QIcon::setThemeSearchPaths({m_themeDir.path()});
    QIcon::setThemeName(QStringLiteral("kurvixtest"));
}

void TestMainForm::objectTree()
{
    Form form;
    const auto members = namedMembers(form.ui);
    // 90 rows from namedMembers; a member missing from the list or added without a row changes
    // this count.
    QCOMPARE(members.size(), 90);
    QSet<QString> names;
    for (const Named &m : members) {
        // QVERIFY2 reports the member name, so a null pointer points straight at the missing
        // member.
        QVERIFY2(m.object, m.name);
        QCOMPARE(m.object->objectName(), QString::fromLatin1(m.name));
        QCOMPARE(m.object->metaObject()->className(), m.className);
        QVERIFY2(m.object->parent(), m.name);
        // Parents are compared by object name. For example, verticalLayout_3's parent is tabIn,
        // because a layout set on a widget is parented to that widget.
        QCOMPARE(m.object->parent()->objectName(), QString::fromLatin1(m.parent));
        // the member is the one object of that name under the window
        const auto found = form.top.findChildren<QObject *>(QString::fromLatin1(m.name));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first(), m.object);
        names.insert(QString::fromLatin1(m.name));
    }
    // The set is as large as the list only if no name appears twice.
    QCOMPARE(names.size(), 90);
    // verticalLayout is the layout installed on the top widget itself.
    QCOMPARE(form.top.layout(), form.ui.verticalLayout);

    const auto spacers = spacerMembers(form.ui);
    QCOMPARE(spacers.size(), 9);
    for (const auto &[name, spacer] : spacers) {
        QVERIFY2(spacer, name);
        // Every listed spacer is horizontal: size hint 40x20, expanding across and minimum in
        // height.
        QCOMPARE(spacer->sizeHint(), QSize(40, 20));
        QCOMPARE(spacer->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(spacer->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }

    // Page order of the tab widget and pane order of the splitter are checked here, because
    // creationOrderAmongSiblings skips both parents.
    QCOMPARE(form.ui.tabWidget->count(), 3);
    QCOMPARE(form.ui.tabWidget->widget(0), form.ui.tabIn);
    QCOMPARE(form.ui.tabWidget->widget(1), form.ui.tabPlot);
    QCOMPARE(form.ui.tabWidget->widget(2), form.ui.taOut);
    QCOMPARE(form.ui.sarea->widget(), form.ui.scontents);
    QCOMPARE(form.ui.splitter->count(), 2);
    QCOMPARE(form.ui.splitter->widget(0), form.ui.layoutWidget);
    QCOMPARE(form.ui.splitter->widget(1), form.ui.verticalLayoutWidget);
    QCOMPARE(form.ui.splitter->orientation(), Qt::Horizontal);
}

// Siblings under one parent keep the order of the member index.
void TestMainForm::creationOrderAmongSiblings()
{
    // Compares, for each parent, the order of its children against the order of namedMembers.
    Form form;
    const auto members = namedMembers(form.ui);
    QHash<QObject *, QStringList> expected;
    QSet<QString> ours;
    for (const Named &m : members) {
        // Groups member names by their real parent pointer, keeping list order. QHash operator[]
        // creates an empty list on the first use of a parent.
        expected[m.object->parent()] << QString::fromLatin1(m.name);
        ours.insert(QString::fromLatin1(m.name));
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // the stack raises the page it shows and the splitter re-places the
        // panes it is given; their order is checked in objectTree()
        if (it.key()->objectName() == QLatin1String("qt_tabwidget_stackedwidget")
            || it.key()->objectName() == QLatin1String("splitter"))
            continue;
        QStringList actual;
        // children() is in insertion order. Filtering by our names drops Qt-internal and unnamed
        // children, so only form members are compared.
        for (const QObject *child : it.key()->children())
            if (ours.contains(child->objectName()))
                actual << child->objectName();
        // For tabIn, for example, the expected order runs loadBtn, saveBtn, refreshBtn, …
        // inputTable, as the member list gives it.
        QCOMPARE(actual, it.value());
    }
}

void TestMainForm::layoutContents()
{
    Form form;
    // Maps each spacer pointer back to its member name, because layout items give no name for a
    // spacer.
    QHash<const QSpacerItem *, QString> spacerNames;
    for (const auto &[name, spacer] : spacerMembers(form.ui))
        spacerNames.insert(spacer, QString::fromLatin1(name));
    QSet<QString> seen;
    for (const auto &[layoutName, items] : kLayouts) {
        auto *layout = form.top.findChild<QLayout *>(QString::fromLatin1(layoutName));
        QVERIFY2(layout, layoutName);
        QStringList actual;
        // Walks the layout's items in order, recording a widget or layout by object name and a
        // spacer by member name.
        for (int i = 0; i < layout->count(); ++i) {
            QLayoutItem *item = layout->itemAt(i);
            if (item->widget())
                actual << item->widget()->objectName();
            else if (item->layout())
                actual << item->layout()->objectName();
            else if (item->spacerItem())
                actual << spacerNames.value(item->spacerItem(), QStringLiteral("<other spacer>"));
            // No item in any listed layout has an alignment set.
            QCOMPARE(item->alignment(), Qt::Alignment());
            // Stretch exists only on box layouts; every listed box layout keeps stretch 0 on each
            // item.
            if (auto *box = qobject_cast<QBoxLayout *>(layout))
                QCOMPARE(box->stretch(i), 0);
        }
        QCOMPARE(actual, items);
        // Records each layout checked, for the completeness check below.
        seen.insert(QString::fromLatin1(layoutName));
    }
    // every layout of the form is listed above
    for (const Named &m : namedMembers(form.ui))
        if (qobject_cast<QLayout *>(m.object))
            QVERIFY2(seen.contains(QString::fromLatin1(m.name)), m.name);

    // margins: only the two splitter panes set theirs (to zero)
    QCOMPARE(form.ui.vl1->contentsMargins(), QMargins(0, 0, 0, 0));
    QCOMPARE(form.ui.vl2->contentsMargins(), QMargins(0, 0, 0, 0));
    // The three layouts of the input tab keep the default size constraint.
    QCOMPARE(form.ui.verticalLayout_3->sizeConstraint(), QLayout::SetDefaultConstraint);
    QCOMPARE(form.ui.hhbox->sizeConstraint(), QLayout::SetDefaultConstraint);
    QCOMPARE(form.ui.horizontalLayout_6->sizeConstraint(), QLayout::SetDefaultConstraint);
}

void TestMainForm::objectNameOfTopWidget()
{
    Form unnamed;
    // setupUi gives an unnamed top widget the object name "Widget".
    QCOMPARE(unnamed.top.objectName(), QStringLiteral("Widget"));

    QWidget named;
    // The name is set before setupUi, to show that an existing name is kept.
    named.setObjectName(QStringLiteral("MainWindow"));
    Ui_Widget ui;
    ui.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("MainWindow"));
    // The top layout is parented to the named window itself.
    QCOMPARE(ui.verticalLayout->parent(), &named);
}

void TestMainForm::frame()
{
    Form form;
    const Ui_Widget &ui = form.ui;
    // Default size is 800x600, with no minimum or maximum limit set.
    QCOMPARE(form.top.size(), QSize(800, 600));
    QCOMPARE(form.top.minimumSize(), QSize(0, 0));
    QCOMPARE(form.top.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    QCOMPARE(form.top.windowTitle(), QStringLiteral("Widget"));
    // Of the two header buttons only aboutBtn is the default button. Both are flat, with no style
    // sheet and no icon.
    QVERIFY(ui.aboutBtn->isDefault());
    QVERIFY(!ui.themeBtn->isDefault());
    QVERIFY(ui.aboutBtn->isFlat());
    QVERIFY(ui.themeBtn->isFlat());
    QVERIFY(ui.themeBtn->styleSheet().isEmpty());
    QVERIFY(ui.aboutBtn->styleSheet().isEmpty());
    QVERIFY(ui.themeBtn->icon().isNull());
    QVERIFY(ui.aboutBtn->icon().isNull());
    // The input tab is the page shown at start.
    QCOMPARE(ui.tabWidget->currentIndex(), 0);
    QCOMPARE(ui.tabWidget->currentWidget(), ui.tabIn);
}

void TestMainForm::inputTab()
{
    Form form;
    const Ui_Widget &ui = form.ui;
    // Both data selectors hold the same two items, "1" and "2", and expand sideways at a fixed
    // height.
    for (QComboBox *box : {ui.xDataBox, ui.yDataBox}) {
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("1"));
        QCOMPARE(box->itemText(1), QStringLiteral("2"));
        QCOMPARE(box->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(box->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(box->sizePolicy().horizontalStretch(), 0);
        QCOMPARE(box->sizePolicy().verticalStretch(), 0);
    }
    // x starts on index 0 and y on index 1, so the two selectors begin on different entries.
    QCOMPARE(ui.xDataBox->currentIndex(), 0);
    QCOMPARE(ui.yDataBox->currentIndex(), 1);
    QCOMPARE(ui.xDataBox->currentText(), QStringLiteral("1"));
    QCOMPARE(ui.yDataBox->currentText(), QStringLiteral("2"));

    QCOMPARE(ui.inputLabel->text(), QStringLiteral("(Col, Row)"));
    // The label keeps at least 64 pixels of width.
    QCOMPARE(ui.inputLabel->minimumSize(), QSize(64, 0));

    QVERIFY(ui.inputEdit->toPlainText().isEmpty());
    QVERIFY(!ui.inputEdit->isReadOnly());
    QCOMPARE(ui.inputEdit->lineWrapMode(), QTextEdit::NoWrap);
    // Height is capped at 24 pixels and lines do not wrap.
    QCOMPARE(ui.inputEdit->maximumSize(), QSize(QWIDGETSIZE_MAX, 24));
    QCOMPARE(ui.inputEdit->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(ui.inputEdit->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    // The empty editor still holds one block, whose formatting is checked below.
    QCOMPARE(ui.inputEdit->document()->blockCount(), 1);
    {
        const QTextBlock block = ui.inputEdit->document()->firstBlock();
        QCOMPARE(block.blockFormat().topMargin(), 0.0);
        QCOMPARE(block.blockFormat().bottomMargin(), 0.0);
        QCOMPARE(block.blockFormat().leftMargin(), 0.0);
        QCOMPARE(block.blockFormat().rightMargin(), 0.0);
        QCOMPARE(block.blockFormat().indent(), 0);
        QCOMPARE(block.blockFormat().textIndent(), 0.0);
        // In an empty block the cursor's char format is the block's own, so the font set by the
        // form can be read without any text.
        const QTextCharFormat chars = QTextCursor(block).charFormat();
        // Only checks that the family list contains this name; other families may follow it.
        QVERIFY(chars.fontFamilies().toStringList().contains(QStringLiteral("Microsoft YaHei UI")));
        QCOMPARE(chars.fontPointSize(), 9.0);
    }

    QVERIFY(ui.inputBtn->isCheckable());
    QVERIFY(!ui.inputBtn->isChecked());
    QCOMPARE(ui.inputBtn->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(ui.inputBtn->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(ui.inputBtn->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // The file buttons are plain actions: not checkable, and enabled from the start.
    for (QToolButton *button : {ui.loadBtn, ui.saveBtn, ui.refreshBtn}) {
        QVERIFY(!button->isCheckable());
        QVERIFY(button->isEnabled());
    }
    // An initializer list needs one element type, so every pointer is cast to QWidget*. isHidden
    // is used because the form is never shown, and isVisible would report false for every widget.
    for (QWidget *w : {static_cast<QWidget *>(ui.loadBtn), static_cast<QWidget *>(ui.saveBtn),
                       static_cast<QWidget *>(ui.refreshBtn), static_cast<QWidget *>(ui.label_16),
                       static_cast<QWidget *>(ui.xDataBox), static_cast<QWidget *>(ui.label_17),
                       static_cast<QWidget *>(ui.yDataBox), static_cast<QWidget *>(ui.inputLabel),
                       static_cast<QWidget *>(ui.inputEdit), static_cast<QWidget *>(ui.inputBtn),
                       static_cast<QWidget *>(ui.inputTable)})
        QVERIFY2(w->isEnabled() && !w->isHidden(), qPrintable(w->objectName()));
}

void TestMainForm::inputTableSample()
{
    Form form;
    const CleverTableWidget *table = form.ui.inputTable;
    // The input table starts with a 2-column, 5-row sample.
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->rowCount(), 5);
    // the plain sample items were replaced by cell items with the same text
    QCOMPARE(columnTexts(table, 0), QStringList({"2", "4", "6", "8", "10"}));
    QCOMPARE(columnTexts(table, 1), QStringList({"0.1", "0.3", "0.6", "1.1", "1.7"}));
    // No header items are set, so both headers keep their default labels.
    QCOMPARE(table->horizontalHeaderItem(0), nullptr);
    QCOMPARE(table->horizontalHeaderItem(1), nullptr);
    for (int row = 0; row < 5; ++row)
        QCOMPARE(table->verticalHeaderItem(row), nullptr);
    // Only a double click is an edit trigger; tableEditing checks this in use.
    QCOMPARE(table->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::DoubleClicked));
    QVERIFY(!table->isSortingEnabled());
    // constructed with the parent only: the default modes
    QVERIFY(table->is_editable());
    // is_shortcut and is_infinite are checked as the values a table built with just a parent has.
    QVERIFY(table->is_shortcut());
    QVERIFY(!table->is_infinite());
}

void TestMainForm::plotTab()
{
    Form form;
    const Ui_Widget &ui = form.ui;
    // Both axis-label boxes start checked, and their targets start enabled.
    QVERIFY(ui.xLabelCheck->isChecked());
    QVERIFY(ui.yLabelCheck->isChecked());
    QCOMPARE(ui.xLabelIn->text(), QStringLiteral("L/min"));
    QCOMPARE(ui.yLabelIn->text(), QStringLiteral("kPa"));
    QCOMPARE(ui.decimalXBox->value(), 1);
    QCOMPARE(ui.decimalYBox->value(), 3);
    // Both decimal boxes have the range 0–99 and step 1.
    for (QSpinBox *box : {ui.decimalXBox, ui.decimalYBox}) {
        QCOMPARE(box->minimum(), 0);
        QCOMPARE(box->maximum(), 99);
        QCOMPARE(box->singleStep(), 1);
    }
    for (QCheckBox *box :
         {ui.scientificXCheck, ui.scientificYCheck, ui.titleDisplayCheck, ui.legendShowCheck})
        QVERIFY(!box->isChecked());
    for (QWidget *w : {static_cast<QWidget *>(ui.xLabelIn), static_cast<QWidget *>(ui.decimalXBox),
                       static_cast<QWidget *>(ui.scientificXCheck), static_cast<QWidget *>(ui.yLabelIn),
                       static_cast<QWidget *>(ui.decimalYBox), static_cast<QWidget *>(ui.scientificYCheck)})
        QVERIFY(w->isEnabled());
    // titleIn starts disabled to match its unchecked box, yet it already holds its default text.
    QVERIFY(!ui.titleIn->isEnabled());
    QCOMPARE(ui.titleIn->text(), QStringLiteral("Flow-PressureDrop"));

    // The scroll area resizes its contents, and the plot box sbox starts empty.
    QVERIFY(ui.sarea->widgetResizable());
    QCOMPARE(ui.sbox->count(), 0);
    // horizontalLayout_2 is the layout of scontents and is parented to it.
    QCOMPARE(ui.horizontalLayout_2->parent(), ui.scontents);
    QCOMPARE(ui.scontents->layout(), ui.horizontalLayout_2);
}

void TestMainForm::outputTabLeftPane()
{
    Form form;
    const Ui_Widget &ui = form.ui;
    // Six model choices, with the first one selected.
    QCOMPARE(ui.comboBox->count(), 6);
    QCOMPARE(ui.comboBox->currentIndex(), 0);

    QCOMPARE(ui.funcLabel->text(), QStringLiteral("..."));
    // funcLabel is set to rich text and shows "..." until something sets it.
    QCOMPARE(ui.funcLabel->textFormat(), Qt::RichText);
    QVERIFY(!ui.funcLabel->wordWrap());
    QVERIFY(!ui.funcLabel->hasScaledContents());
    QVERIFY(ui.label_13->text().isEmpty());

    QVERIFY(ui.funcInput->text().isEmpty());
    QVERIFY(ui.funcInput->inputMask().isEmpty());
    // 32767 is QLineEdit's default maximum length, so no limit was set.
    QCOMPARE(ui.funcInput->maxLength(), 32767);
    QVERIFY(ui.funcInput->hasFrame());
    QCOMPARE(ui.funcInput->placeholderText(), QStringLiteral("example : a1*x+exp(b*x)-c^x"));

    // Number spin starts at 2 within 1–99.
    QCOMPARE(ui.numberSpin->value(), 2);
    QCOMPARE(ui.numberSpin->minimum(), 1);
    QCOMPARE(ui.numberSpin->maximum(), 99);
    QVERIFY(!ui.interceptCheck->isChecked());
    // interceptIn starts disabled to match its unchecked box.
    QVERIFY(!ui.interceptIn->isEnabled());
    QCOMPARE(ui.interceptIn->text(), QStringLiteral("0.0"));

    QVERIFY(ui.xIn->text().isEmpty());
    QVERIFY(!ui.xIn->isReadOnly());
    QVERIFY(ui.yOut->text().isEmpty());
    // yOut is a read-only result field beside the writable xIn.
    QVERIFY(ui.yOut->isReadOnly());
}

void TestMainForm::outputTableSample()
{
    Form form;
    const CleverTableWidget *table = form.ui.outputTable;
    QCOMPARE(table->columnCount(), 1);
    QCOMPARE(table->rowCount(), 4);
    // ".125" is kept exactly as written, not normalised to "0.125".
    QCOMPARE(columnTexts(table, 0), QStringList({"0.96", ".125", "1.12", "0.322"}));
    // header items stay plain items
    QVERIFY(table->horizontalHeaderItem(0));
    QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("x"));
    // The dynamic_cast fails on header items, so only body cells were turned into
    // CleverTableWidgetItems.
    QVERIFY(!dynamic_cast<const CleverTableWidgetItem *>(table->horizontalHeaderItem(0)));
    const QStringList rowHeads = {"r^2", "a0", "a1", "a2"};
    for (int row = 0; row < 4; ++row) {
        QVERIFY(table->verticalHeaderItem(row));
        QCOMPARE(table->verticalHeaderItem(row)->text(), rowHeads[row]);
        QVERIFY(!dynamic_cast<const CleverTableWidgetItem *>(table->verticalHeaderItem(row)));
    }
    // No edit triggers, yet tableEditing shows a double click still opens an editor.
    QCOMPARE(table->editTriggers(), QAbstractItemView::EditTriggers(QAbstractItemView::NoEditTriggers));
    QVERIFY(!table->horizontalHeader()->isHidden());
    QVERIFY(!table->isSortingEnabled());
}

void TestMainForm::outputTabRightPane()
{
    Form form;
    const Ui_Widget &ui = form.ui;
    // Output starts at 6 decimals, in scientific notation.
    QCOMPARE(ui.decimalOutBox->value(), 6);
    QCOMPARE(ui.decimalOutBox->minimum(), 0);
    QCOMPARE(ui.decimalOutBox->maximum(), 99);
    QVERIFY(ui.scientificOutCheck->isChecked());
    QVERIFY(!ui.refineCB->isChecked());
    // Refinement level ranges from 0 to 12 and starts at 0 with its box unchecked.
    QCOMPARE(ui.refineSP->value(), 0);
    QCOMPARE(ui.refineSP->minimum(), 0);
    QCOMPARE(ui.refineSP->maximum(), 12);

    QVERIFY(ui.outputEdit->isReadOnly());
    QVERIFY(ui.outputEdit->documentTitle().isEmpty());
    // The two sample lines become two blocks, which the loop below checks.
    QCOMPARE(ui.outputEdit->toPlainText(), QStringLiteral("y=0.125+1.12*x+0.322*pow(x,2)\nr^2=0.96"));
    QCOMPARE(ui.outputEdit->document()->blockCount(), 2);
    for (QTextBlock block = ui.outputEdit->document()->firstBlock(); block.isValid();
         block = block.next()) {
        // Each block has 6-point top and bottom margins and no side margins or indent.
        QCOMPARE(block.blockFormat().topMargin(), 6.0);
        QCOMPARE(block.blockFormat().bottomMargin(), 6.0);
        QCOMPARE(block.blockFormat().leftMargin(), 0.0);
        QCOMPARE(block.blockFormat().rightMargin(), 0.0);
        QCOMPARE(block.blockFormat().indent(), 0);
        QCOMPARE(block.blockFormat().textIndent(), 0.0);
        QTextCursor cursor(block);
        // charFormat reads the character before the cursor, so stepping past the first character
        // gives that character's format rather than the block's.
        cursor.movePosition(QTextCursor::NextCharacter);
        QVERIFY(cursor.charFormat().fontFamilies().toStringList().contains(
            QStringLiteral("Microsoft YaHei UI")));
        QCOMPARE(cursor.charFormat().fontPointSize(), 9.0);
    }

    QVERIFY(ui.yIn->text().isEmpty());
    QVERIFY(!ui.yIn->isReadOnly());
    QVERIFY(ui.xOut->text().isEmpty());
    QVERIFY(ui.xOut->isReadOnly());
    // All four action buttons of the pane start enabled.
    for (QToolButton *button : {ui.fitBtn, ui.curveBtn, ui.calcXOut, ui.calcYOut})
        QVERIFY(button->isEnabled());
}

void TestMainForm::tableEditing_data()
{
    QTest::addColumn<QString>("table");
    // Index of the tab holding the table. The page must be current, or the table is not on screen
    // to receive clicks.
    QTest::addColumn<int>("page");
    QTest::newRow("input") << "inputTable" << 0;
    // no edit trigger at all, yet the table's own double-click editing works
    QTest::newRow("output") << "outputTable" << 2;
}

// Neither the edit key nor typing opens an editor; a double click does, with
// the cell's text.
void TestMainForm::tableEditing()
{
    QFETCH(QString, table);
    QFETCH(int, page);
    Form form;
    // The page is switched before showing, so the table is exposed together with the window.
    form.ui.tabWidget->setCurrentIndex(page);
    form.top.show();
    // Waits until the window is on screen, so the mouse and key events reach the view.
    QVERIFY(QTest::qWaitForWindowExposed(&form.top));
    auto *view = form.top.findChild<CleverTableWidget *>(table);
    QVERIFY(view);
    const QString before = view->item(0, 0)->text();
    // Centre of cell (0,0) in viewport coordinates, which is where mouseClick on the viewport
    // expects its position.
    const QPoint centre = view->visualRect(view->model()->index(0, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // The click makes (0,0) current, so F2 and the typed key below are aimed at that cell.
    QCOMPARE(view->currentRow(), 0);
    QCOMPARE(view->currentColumn(), 0);

    // F2 is the usual edit key; neither trigger setting may open an editor for it.
    QTest::keyClick(view, Qt::Key_F2);
    QCOMPARE(openEditor(view), nullptr);
    QTest::keyClick(view, Qt::Key_7);
    QCOMPARE(openEditor(view), nullptr);
    // The typed 7 did not reach the cell either.
    QCOMPARE(view->item(0, 0)->text(), before);

    // A double click on the same cell must open an editor holding the cell's text.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QLineEdit *editor = openEditor(view);
    QVERIFY(editor);
    QCOMPARE(editor->text(), before);
    // Escape closes the editor without committing, so the cell keeps its text.
    QTest::keyClick(editor, Qt::Key_Escape);
}

void TestMainForm::enableLinks_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("targets");
    // Each row names a check box and the widgets it must switch; the x axis box switches three.
    QTest::newRow("intercept") << "interceptCheck" << QStringList{"interceptIn"};
    QTest::newRow("title") << "titleDisplayCheck" << QStringList{"titleIn"};
    QTest::newRow("x axis") << "xLabelCheck"
                            << QStringList{"xLabelIn", "decimalXBox", "scientificXCheck"};
    QTest::newRow("y axis") << "yLabelCheck"
                            << QStringList{"yLabelIn", "decimalYBox", "scientificYCheck"};
    QTest::newRow("refine") << "refineCB" << QStringList{"refineSP"};
    // check boxes without a link
    QTest::newRow("scientific x") << "scientificXCheck" << QStringList{};
    QTest::newRow("scientific y") << "scientificYCheck" << QStringList{};
    QTest::newRow("legend") << "legendShowCheck" << QStringList{};
    QTest::newRow("scientific out") << "scientificOutCheck" << QStringList{};
    // inputBtn is checkable but linked to nothing.
    QTest::newRow("input button") << "inputBtn" << QStringList{};
}

// Toggling a box switches exactly its targets, both ways, and nothing else.
void TestMainForm::enableLinks()
{
    QFETCH(QString, box);
    QFETCH(QStringList, targets);
    Form form;
    auto *button = form.top.findChild<QAbstractButton *>(box);
    QVERIFY(button);
    // Baseline of every named widget before any toggle.
    const auto before = enabledStates(form.top);
    // Two rounds flip the box and then flip it back, so both directions of the link are tested.
    for (int round = 0; round < 2; ++round) {
        button->toggle();
        const auto after = enabledStates(form.top);
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            // Targets follow the box's new state. xLabelCheck starts checked, so round 0 unchecks
            // it and xLabelIn, decimalXBox and scientificXCheck must turn disabled; round 1 brings
            // them back.
            if (targets.contains(it.key()))
                QCOMPARE(it.value(), button->isChecked());
            else
                QVERIFY2(it.value() == before.value(it.key()), qPrintable(it.key()));
        }
    }
    // and once more through the user's click
    QTest::mouseClick(button, Qt::LeftButton);
    // After the click, each target's enabled flag matches the box's checked state again.
    for (const QString &target : targets)
        QCOMPARE(form.top.findChild<QWidget *>(target)->isEnabled(), button->isChecked());
}

// The check states are set before the links exist, so the links have not
// brought their targets into line: refineSP stays enabled with its box off.
void TestMainForm::setupUiFiresNoLink()
{
    Form form;
    const Ui_Widget &ui = form.ui;
    QVERIFY(!ui.refineCB->isChecked());
    // refineSP is enabled while refineCB is unchecked, showing no link ran during setup.
    QVERIFY(ui.refineSP->isEnabled());
    QVERIFY(ui.xLabelCheck->isChecked() && ui.xLabelIn->isEnabled());
    QVERIFY(ui.yLabelCheck->isChecked() && ui.yLabelIn->isEnabled());
    // These targets start disabled through their own initial state, matching their unchecked
    // boxes.
    QVERIFY(!ui.titleDisplayCheck->isChecked() && !ui.titleIn->isEnabled());
    QVERIFY(!ui.interceptCheck->isChecked() && !ui.interceptIn->isEnabled());
    // unchecking a box that is already unchecked changes nothing; only a change acts
    ui.refineCB->setChecked(false);
    // The link answers only a change of state, so setting the same value leaves refineSP enabled.
    QVERIFY(ui.refineSP->isEnabled());
}

void TestMainForm::themeIcons()
{
    Form form;
    for (const auto &[button, name] : kThemeIcons) {
        auto *tool = form.top.findChild<QToolButton *>(QString::fromLatin1(button));
        QVERIFY2(tool, button);
        QVERIFY2(!tool->icon().isNull(), button);
        // QIcon::name returns the theme name for an icon taken from the theme, so the button's
        // icon came from that name.
        QCOMPARE(tool->icon().name(), QString::fromLatin1(name));
    }
}

void TestMainForm::curveButtonSharesPlotIcon()
{
    Form form;
    const QIcon plot = form.ui.plotBtn->icon();
    const QIcon curve = form.ui.curveBtn->icon();
    QVERIFY(!plot.isNull());
    // Equal cache keys show both buttons share one icon's data. fitBtn and calcXOut use other
    // theme names and have different keys.
    QCOMPARE(curve.cacheKey(), plot.cacheKey());
    QVERIFY(form.ui.fitBtn->icon().cacheKey() != plot.cacheKey());
    QVERIFY(form.ui.calcXOut->icon().cacheKey() != plot.cacheKey());
}

void TestMainForm::windowIconFromBundle()
{
    QVERIFY(QFile::exists(QStringLiteral(":/image/curve.png")));
    const QImage bundled(QStringLiteral(":/image/curve.png"));
    QVERIFY(!bundled.isNull());
    Form form;
    const QIcon icon = form.top.windowIcon();
    QVERIFY(!icon.isNull());
    // The window icon offers exactly one size, that of the bundled image.
    QCOMPARE(icon.availableSizes(), QList<QSize>{bundled.size()});
    // The rendered pixmap is converted to the bundled image's format, so the comparison tests
    // pixels and not format.
    const QImage shown = icon.pixmap(bundled.size()).toImage().convertToFormat(bundled.format());
    QCOMPARE(shown, bundled);
}

// setupUi ends by linking slots by name: a window slot on_<object>_<signal>
// answers the form's widget.
void TestMainForm::slotsLinkedByName()
{
    // A SlotNamedWindow instead of a plain QWidget, so the by-name linking in setupUi finds a
    // matching slot.
    SlotNamedWindow window;
    Ui_Widget ui;
    ui.setupUi(&window);
    ui.fitBtn->click();
    // Exactly one call: the slot was connected once.
    QCOMPARE(window.fitClicks, 1);
}

// A second retranslateUi resets only what it translates (and funcInput).
void TestMainForm::retranslateLeavesUserStateAlone()
{
    Form form;
    Ui_Widget &ui = form.ui;
    // Changed user state follows; each piece is checked after retranslateUi to see whether it was
    // reset or kept.
    form.top.setWindowTitle(QStringLiteral("Main"));
    auto *cell = dynamic_cast<CleverTableWidgetItem *>(ui.inputTable->item(0, 0));
    QVERIFY(cell);
    cell->setText(QStringLiteral("42"));
    ui.xLabelIn->setText(QStringLiteral("s"));
    ui.decimalYBox->setValue(7);
    ui.titleDisplayCheck->setChecked(true);
    // Both the mask and the text of funcInput are cleared by retranslateUi, unlike the other
    // edits.
    ui.funcInput->setInputMask(QStringLiteral("000"));
    ui.funcInput->setText(QStringLiteral("123"));
    ui.inputEdit->setPlainText(QStringLiteral("=A1"));
    ui.xDataBox->addItem(QStringLiteral("3"));

    // Second call; setupUi already ran it once.
    ui.retranslateUi(&form.top);

    QCOMPARE(form.top.windowTitle(), QStringLiteral("Widget"));
    QVERIFY(ui.funcInput->text().isEmpty());
    QVERIFY(ui.funcInput->inputMask().isEmpty());
    // Cell (0,0) keeps "42", so retranslateUi did not rewrite the sample item.
    QCOMPARE(columnTexts(ui.inputTable, 0), QStringList({"42", "4", "6", "8", "10"}));
    QCOMPARE(columnTexts(ui.outputTable, 0), QStringList({"0.96", ".125", "1.12", "0.322"}));
    QCOMPARE(ui.xLabelIn->text(), QStringLiteral("s"));
    QCOMPARE(ui.decimalYBox->value(), 7);
    QVERIFY(ui.titleDisplayCheck->isChecked());
    // titleIn stays enabled, following titleDisplayCheck, which was checked above and is kept.
    QVERIFY(ui.titleIn->isEnabled());
    QCOMPARE(ui.inputEdit->toPlainText(), QStringLiteral("=A1"));
    // The added third item survives; retranslateUi does not clear the combo box.
    QCOMPARE(ui.xDataBox->count(), 3);
    QCOMPARE(ui.inputLabel->text(), QStringLiteral("(Col, Row)"));
    QVERIFY(!ui.inputTable->isSortingEnabled());
    QVERIFY(!ui.outputTable->isSortingEnabled());

    // the sorting guard puts back whatever it found
    ui.outputTable->setSortingEnabled(true);
    // Run again with sorting on for outputTable only.
    ui.retranslateUi(&form.top);
    // Sorting is back on for outputTable and still off for inputTable.
    QVERIFY(ui.outputTable->isSortingEnabled());
    QVERIFY(!ui.inputTable->isSortingEnabled());
}

// QTEST_MAIN builds the application and runs the tests. The moc include is needed because Q_OBJECT
// classes are declared in this .cpp file.
QTEST_MAIN(TestMainForm)
#include "test_mainform.moc"
