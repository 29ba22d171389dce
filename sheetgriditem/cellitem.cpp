// Cell item: raw text, roles, number format and the cell access helpers.
#include "sheetgriditem/clevertablewidgetitem.h"

#include "fitcore/numtext.h"
#include "sheetgriditem/numparse.h"

#include <QDataStream>

#include <atomic>
#include <cstdint>

// Scans instead of trimming so that plain cells cost no extra string.
bool CleverTableWidgetItem::isFormulaText(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            continue;
        return c == u'=';
    }
    return false;
}

CleverTableWidgetItem::CleverTableWidgetItem(const QString &text)
    : m_raw_data(text)
{
    // The item already shows `text` (m_shows_raw), and writing an equal value
    // is a no-op for Qt; a new plain cell therefore skips setText's role
    // writes. This keeps filling large tables cheap.
    if (isFormulaText(text))
        setText(text);
}

CleverTableWidgetItem::CleverTableWidgetItem(const CleverTableWidgetItem &other)
    : QTableWidgetItem(other)
    , m_raw_data(other.m_raw_data)
    , m_formula_state(other.m_formula_state ? std::make_unique<FormulaState>(*other.m_formula_state) : nullptr)
    , m_shows_raw(other.m_shows_raw)
    , m_format(other.m_format)
    , m_sci(other.m_sci)
    , m_dec(other.m_dec)
{
}

CleverTableWidgetItem &CleverTableWidgetItem::operator=(const CleverTableWidgetItem &other)
{
    if (this == &other)
        return *this;
    QTableWidgetItem::operator=(other);
    m_raw_data = other.m_raw_data;
    m_formula_state = other.m_formula_state ? std::make_unique<FormulaState>(*other.m_formula_state) : nullptr;
    m_shows_raw = other.m_shows_raw;
    m_format = other.m_format;
    m_sci = other.m_sci;
    m_dec = other.m_dec;
    return *this;
}

namespace {

// Counted without a locked step (a load frees ten million items): items live
// on their table's thread, and a count lost elsewhere only delays a give-back.
std::atomic<std::uint64_t> g_destroyed{0};

} // namespace

CleverTableWidgetItem::~CleverTableWidgetItem()
{
    g_destroyed.store(g_destroyed.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

std::uint64_t CleverTableWidgetItem::destroyedCount()
{
    return g_destroyed.load(std::memory_order_relaxed);
}

QTableWidgetItem *CleverTableWidgetItem::clone() const
{
    return std::make_unique<CleverTableWidgetItem>(*this).release(); // owned by the caller, as Qt's clone
}

CleverTableWidgetItem::FormulaState &CleverTableWidgetItem::formulaState()
{
    if (!m_formula_state)
        m_formula_state = std::make_unique<FormulaState>();
    return *m_formula_state;
}

const std::optional<QStringList> &CleverTableWidgetItem::args() const
{
    static const std::optional<QStringList> none;
    return m_formula_state ? m_formula_state->args : none;
}

namespace {

bool isTextRole(int role)
{
    return role == Qt::DisplayRole || role == Qt::EditRole; // one value in Qt's table item
}

// Texts a role could not tell apart, down to a null text versus an empty one.
bool readsAlike(const QString &a, const QString &b)
{
    return a == b && a.isNull() == b.isNull();
}

} // namespace

QVariant CleverTableWidgetItem::data(int role) const
{
    if (m_shows_raw && isTextRole(role))
        return m_raw_data;
    return QTableWidgetItem::data(role);
}

void CleverTableWidgetItem::setData(int role, const QVariant &value)
{
    if (m_shows_raw && isTextRole(role)) {
        if (value == QVariant(m_raw_data))
            return; // Qt ignores a write of the value a role already has
        // Qt's role list takes the new value and announces it as for any change.
        m_shows_raw = false;
    }
    QTableWidgetItem::setData(role, value);
}

void CleverTableWidgetItem::read(QDataStream &in)
{
    QTableWidgetItem::read(in); // replaces every role
    m_shows_raw = false;
}

// The roles as Qt's role list would hold them with the shown text in it.
QTableWidgetItem CleverTableWidgetItem::rolesWithRawText() const
{
    QTableWidgetItem roles(*this);
    roles.setData(Qt::DisplayRole, m_raw_data);
    return roles;
}

void CleverTableWidgetItem::write(QDataStream &out) const
{
    if (!m_shows_raw) {
        QTableWidgetItem::write(out);
        return;
    }
    rolesWithRawText().write(out);
}

// Before the raw text changes, the shown text moves into Qt's role list.
// Nothing shown changes, so nothing is announced: the text goes in through a
// copy of the roles outside any table, and assigning a copy (values and
// flags) reaches no model.
void CleverTableWidgetItem::keepShownTextInRoles()
{
    if (!m_shows_raw)
        return;
    QTableWidgetItem::operator=(rolesWithRawText());
    m_shows_raw = false;
}

void CleverTableWidgetItem::setFormat(int dec, bool sci)
{
    m_format = true;
    m_sci = sci;
    m_dec = dec < 0 ? 0 : dec;

    double number = 0.0;
    if (m_formula_state) {
        if (!m_formula_state->value)
            return;
        number = m_formula_state->value->toDouble();
    } else {
        const std::optional<double> parsed = parseNumber(m_raw_data);
        if (!parsed)
            return;
        number = *parsed;
    }
    setDisplayText(QString::fromStdString(fitcore::displayText(number, *m_dec, m_sci)));
}

void CleverTableWidgetItem::clearFormat()
{
    m_format = false;
    m_sci = false;
    m_dec.reset();
    setText(m_raw_data);
}

void CleverTableWidgetItem::setText(const QString &text)
{
    if (!readsAlike(text, m_raw_data))
        keepShownTextInRoles();
    m_raw_data = text;
    if (isFormulaText(text)) {
        // _calc_formula first gives the cell its formula state, which is
        // what makes it a formula cell, even when the formula then fails.
        const auto calculated = _calc_formula(text);
        setEditText(text);
        setDisplayText(calculated ? calculated->first : QString());
    } else {
        m_formula_state.reset();
        setEditText(text);
        setDisplayText(text);
    }
    if (m_format)
        setFormat(m_dec.value_or(0), m_sci);
}

void CleverTableWidgetItem::setRawText(const QString &raw_text)
{
    if (!readsAlike(raw_text, m_raw_data))
        keepShownTextInRoles();
    m_raw_data = raw_text;
}

void CleverTableWidgetItem::setDisplayText(const QString &display_text)
{
    setData(Qt::DisplayRole, display_text);
}

void CleverTableWidgetItem::setEditText(const QString &edit_text)
{
    setData(Qt::EditRole, edit_text);
}

QString CleverTableWidgetItem::text() const
{
    if (m_formula_state)
        return m_formula_state->result.value_or(QString());
    return m_raw_data;
}

QString CleverTableWidgetItem::rawText() const
{
    return m_raw_data;
}

QString CleverTableWidgetItem::editText() const
{
    return data(Qt::EditRole).toString();
}

QString CleverTableWidgetItem::displayText() const
{
    return data(Qt::DisplayRole).toString();
}

std::optional<QString> CleverTableWidgetItem::formulaText() const
{
    if (!m_formula_state)
        return std::nullopt;
    return m_formula_state->formula;
}

std::optional<std::pair<QString, std::optional<fitcore::Number>>> CleverTableWidgetItem::formulaResult() const
{
    if (!m_formula_state)
        return std::nullopt;
    return std::pair{m_formula_state->result.value_or(QString()), m_formula_state->value};
}

QString CleverTableWidgetItem::itemText(const QTableWidgetItem *item)
{
    if (!item)
        return QString();
    if (const auto *cell = dynamic_cast<const CleverTableWidgetItem *>(item))
        return cell->text();
    return item->text();
}

void CleverTableWidgetItem::setItemText(QTableWidgetItem *item, const QString &text)
{
    if (!item)
        return;
    if (auto *cell = dynamic_cast<CleverTableWidgetItem *>(item))
        cell->setText(text);
    else
        item->setText(text);
}
