#include "sheetgrid/xlsxvalues.h"

#include "fitcore/numtext.h"
#include "sheetgriditem/numparse.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace xlsxfile {

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

void appendDigits(QString &out, std::int64_t value, int width)
{
    std::array<char, 24> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const int length = int(result.ptr - buffer.data());
    for (int i = length; i < width; ++i)
        out.append(u'0');
    out.append(QLatin1StringView(buffer.data(), length));
}

QString timeText(std::int64_t micros)
{
    const std::int64_t seconds = micros / 1'000'000;
    const std::int64_t fraction = micros % 1'000'000;
    QString out;
    appendDigits(out, seconds / 3600, 2);
    out.append(u':');
    appendDigits(out, seconds / 60 % 60, 2);
    out.append(u':');
    appendDigits(out, seconds % 60, 2);
    if (fraction != 0) {
        out.append(u'.');
        appendDigits(out, fraction, 6);
    }
    return out;
}

// How far, in seconds, a day number stored with 15 significant digits may lie
// from the time it was written for: half a unit in its 15th digit, and the
// rounding of that decimal to a double.
double storedPrecisionSeconds(double serial)
{
    if (serial <= 0.0)
        return 0.0;
    int exponent = static_cast<int>(std::floor(std::log10(serial)));
    // log10 may land on the wrong side of a power of ten.
    if (std::pow(10.0, exponent) > serial)
        --exponent;
    else if (std::pow(10.0, exponent + 1) <= serial)
        ++exponent;
    const double halfDigit = 0.5 * std::pow(10.0, exponent - 14);
    const double ulp = std::nextafter(serial, HUGE_VAL) - serial;
    return (halfDigit + ulp) * 86'400.0;
}

// Microseconds since midnight of the day fraction `fraction` of `serial`.
std::int64_t timeOfDayMicros(double serial, double fraction)
{
    const double tolerance = storedPrecisionSeconds(serial);
    const double seconds = fraction * 86'400.0;
    const double wholeSeconds = std::round(seconds);
    if (std::abs(seconds - wholeSeconds) <= tolerance)
        return static_cast<std::int64_t>(wholeSeconds) * 1'000'000;
    const double wholeMillis = std::round(seconds * 1'000.0);
    if (std::abs(seconds - wholeMillis / 1'000.0) <= tolerance)
        return static_cast<std::int64_t>(wholeMillis) * 1'000;
    return std::llround(fraction * 86'400'000'000.0);
}

QString dateText(std::chrono::year_month_day day)
{
    QString out;
    appendDigits(out, int(day.year()), 4);
    out.append(u'-');
    appendDigits(out, unsigned(day.month()), 2);
    out.append(u'-');
    appendDigits(out, unsigned(day.day()), 2);
    return out;
}

} // namespace

std::optional<QString> numberValueText(const QString &stored)
{
    const QStringView text = QStringView(stored).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const bool integerForm = !text.contains(u'.') && !text.contains(u'e') && !text.contains(u'E');
    if (integerForm) {
        qsizetype at = 0;
        bool negative = false;
        if (text[0] == u'-' || text[0] == u'+') {
            negative = text[0] == u'-';
            at = 1;
        }
        if (at == text.size())
            return std::nullopt;
        for (qsizetype i = at; i < text.size(); ++i) {
            if (!isAsciiDigit(text[i]))
                return std::nullopt;
        }
        while (at < text.size() - 1 && text[at] == u'0')
            ++at;
        const QStringView digits = text.mid(at);
        if (digits == u"0")
            return QStringLiteral("0");
        if (digits.size() == stored.size())
            return stored; // already plain digits: shared, not copied
        // Kept as digits, however many: the stored text is the value.
        return negative ? QStringLiteral("-") + digits.toString() : digits.toString();
    }
    if (text.size() > 400)
        return std::nullopt; // no number text is this long
    char buffer[401];
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() > 0x7F)
            return std::nullopt;
        buffer[i] = char(text[i].unicode());
    }
    const std::string_view latin(buffer, size_t(text.size()));
    const char *begin = latin.data();
    const char *end = begin + latin.size();
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0.0;
    const auto result = std::from_chars(begin, end, value);
    if (result.ptr != end) {
        return std::nullopt;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value alone here. The table's own number rule
        // tells an infinity from a zero by the text's magnitude, as a cell does.
        const std::optional<double> parsed = parseNumber(text.mid(begin - latin.data()));
        if (!parsed)
            return std::nullopt; // cannot happen: that rule reads every text from_chars reads
        value = *parsed;
    } else if (result.ec != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(value) && result.ec == std::errc())
        return std::nullopt; // "inf" and "nan" are no stored numbers
    char canonical[fitcore::kNumberCharsMax];
    const std::string_view written(canonical, fitcore::numberChars(value, canonical));
    if (stored.size() == qsizetype(written.size()) && latin == written)
        return stored; // already the number text: shared, not copied
    return QString::fromLatin1(written.data(), qsizetype(written.size()));
}

NumberKind builtinFormatKind(int id)
{
    const bool date = (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || id == 45 || id == 47
                      || (id >= 50 && id <= 58);
    return date ? NumberKind::DateTime : NumberKind::Number;
}

NumberKind formatCodeKind(QStringView code)
{
    bool dateLetter = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u';')
            break; // the first section shows positive numbers
        if (c == u'"') {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                break;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped, padding or filling character
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                break;
            const QStringView inside = code.mid(i + 1, close - i - 1);
            bool elapsed = !inside.isEmpty();
            for (const QChar letter : inside)
                elapsed = elapsed && letter.toLower() == inside[0].toLower();
            if (elapsed && (inside[0].toLower() == u'h' || inside[0].toLower() == u'm' || inside[0].toLower() == u's'))
                return NumberKind::Number;
            i = close; // colours, conditions, locales
        } else {
            const QChar lower = c.toLower();
            if (lower == u'd' || lower == u'm' || lower == u'y' || lower == u'h' || lower == u's')
                dateLetter = true;
        }
    }
    return dateLetter ? NumberKind::DateTime : NumberKind::Number;
}

std::optional<QString> serialDateText(double serial, bool date1904)
{
    using namespace std::chrono;
    constexpr std::int64_t kMicrosPerDay = 86'400'000'000;
    // Beyond 9999-12-31 in either system; also keeps the arithmetic in range.
    if (!std::isfinite(serial) || serial < 0.0 || serial >= 2'958'467.0)
        return std::nullopt;
    std::int64_t days = std::int64_t(std::floor(serial));
    std::int64_t micros = timeOfDayMicros(serial, serial - double(days));
    if (micros >= kMicrosPerDay) {
        ++days;
        micros -= kMicrosPerDay;
    }
    if (days == 0)
        return timeText(micros);

    QString date;
    if (date1904) {
        date = dateText(year_month_day(sys_days(year(1904) / January / 1) + std::chrono::days(days)));
    } else if (days == 60) {
        date = QStringLiteral("1900-02-29"); // the day that never was, kept as workbooks count it
    } else {
        const sys_days base = sys_days(year(1899) / December / (days < 60 ? 31 : 30));
        date = dateText(year_month_day(base + std::chrono::days(days)));
    }
    if (date.size() != 10 || date > QStringLiteral("9999-12-31"))
        return std::nullopt;
    return date + u' ' + timeText(micros);
}

std::optional<QString> booleanText(QStringView stored)
{
    const QStringView text = stored.trimmed();
    if (text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    if (text == u"0" || text.compare(u"false", Qt::CaseInsensitive) == 0)
        return QStringLiteral("False");
    return std::nullopt;
}

} // namespace xlsxfile
