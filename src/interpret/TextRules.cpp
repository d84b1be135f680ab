/*
 * Turns tool output into values and values into display text. A column usually passes through
 * Field, then NumericValue, and from there to RoundHalfEven for a whole figure or to one of the
 * two formatters, which share FormatFixed. The functions keep no state between calls and answer
 * bad input with 0, an empty string or a clamped figure instead of failing. Only TextCharacters
 * holds data, a table built once per text that lets a search be skipped.
 */
#include "interpret/TextRules.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace interpret {

double NumericValue(const QString& text) {
    // The digits go through from_chars so that "23.46" reads as the double nearest to 23.46,
    // which a digit-by-digit sum does not guarantee.
    std::string number;
    bool negative = false;
    bool started = false;
    bool dotSeen = false;
    bool anyDigit = false;
    bool wholePartNonZero = false;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Blanks are dropped wherever they stand, even between digits, so "1 234 MB" collects
        // "1234" and stops at the "M". A CR is not among them and ends the number.
        if (c == u' ' || c == u'\t' || c == u'\n') {
            continue;
        }
        // The sign is kept out of the buffer because from_chars rejects a leading "+". Once
        // anything has been read, a sign ends the number: "5-3" gives 5.
        if (!started && (c == u'+' || c == u'-')) {
            started = true;
            negative = c == u'-';
            continue;
        }
        if (c >= u'0' && c <= u'9') {
            started = true;
            anyDigit = true;
            wholePartNonZero = wholePartNonZero || (!dotSeen && c != u'0');
            number.push_back(static_cast<char>(c));
            continue;
        }
        if (c == u'.' && !dotSeen) {
            started = true;
            dotSeen = true;
            number.push_back('.');
            continue;
        }
        break;
    }
    if (!anyDigit) {
        return 0.0;
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too many digits for a double: a huge whole part stays the largest finite value, a long
        // run of zeros after the point is simply zero.
        value = wholePartNonZero ? std::numeric_limits<double>::max() : 0.0;
    } else if (result.ec != std::errc() || !std::isfinite(value)) {
        value = 0.0;
    }
    // Drops the sign of a zero, so "-0" yields plain 0.
    if (value == 0.0) {
        return 0.0;
    }
    return negative ? -value : value;
}

qint64 RoundHalfEven(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    const double limit = static_cast<double>(kLargestWhole);
    // Both limits are tested before the cast below, since casting a double outside the range of
    // qint64 is undefined. Infinities end here too.
    if (value >= limit) {
        return kLargestWhole;
    }
    if (value <= -limit) {
        return -kLargestWhole;
    }
    // floor keeps the fraction in [0, 1) for negatives as well: -2.5 gives -3 and 0.5, and as -3
    // is odd it moves up to -2. 2.5 stays at 2, 3.5 becomes 4.
    const double below = std::floor(value);
    const double fraction = value - below;
    qint64 whole = static_cast<qint64>(below);
    if (fraction > 0.5 || (fraction == 0.5 && whole % 2 != 0)) {
        ++whole;
    }
    return whole;
}

namespace {

// Rounds once on a scaled integer, then splits it, so a carry reaches the whole part: 9.96 with
// one decimal becomes 100, then "10" and "0".
QString FormatFixed(double value, int decimals, bool leadingZero) {
    if (std::isnan(value)) {
        value = 0.0;
    }
    if (std::isinf(value)) {
        value =
            value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    }
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);
    qint64 scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    QString whole;
    qint64 fraction = 0;
    bool isZero = false;
    // Keeps the scaled value within 2^53, where the cast to qint64 is defined.
    if (magnitude < static_cast<double>(kLargestWhole) / static_cast<double>(scale)) {
        // std::round rounds halves away from zero, as the display patterns require.
        const qint64 scaled =
            static_cast<qint64>(std::round(magnitude * static_cast<double>(scale)));
        const qint64 wholePart = scaled / scale;
        fraction = scaled % scale;
        isZero = scaled == 0;
        if (wholePart != 0 || leadingZero) {
            whole = QString::number(wholePart);
        }
    } else {
        // Beyond 2^53 a double has no fraction left to round.
        whole = QString::number(std::floor(magnitude), 'f', 0);
    }
    QString text;
    // A value that rounds to zero loses its sign: -0.04 with one decimal gives ".0", not "-.0".
    if (negative && !isZero) {
        text += QLatin1Char('-');
    }
    text += whole;
    text += QLocale().decimalPoint();
    // Padding restores zeros the integer lost: 1.05 scales to 105, whose remainder 5 must print as
    // "05".
    text += QString::number(fraction).rightJustified(decimals, QLatin1Char('0'));
    return text;
}

} // namespace

QString FormatHashDot0(double value) {
    return FormatFixed(value, 1, false);
}

QString Format0_00(double value) {
    return FormatFixed(value, 2, true);
}

QString Field(const QString& text, qsizetype position1, qsizetype length) {
    if (position1 < 1) {
        // The window starts before the text: only its part inside the text counts.
        const qsizetype before = 1 - position1;
        // With position -1 and length 4, two places lie before the text, leaving length 2 from
        // position 1.
        if (length <= before) {
            return {};
        }
        length -= before;
        position1 = 1;
    }
    const qsizetype start = position1 - 1;
    if (length < 1 || start >= text.size()) {
        return {};
    }
    return text.mid(start, std::min(length, text.size() - start));
}

QString FieldToEnd(const QString& text, qsizetype position1) {
    // The text's own size is long enough for any start from 1 on, as Field cuts at the end.
    return Field(text, position1, text.size());
}

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) {
        ++first;
    }
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) {
        --last;
    }
    return text.mid(first, last - first);
}

QStringList SplitLinesLf(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            continue;
        }
        lines.append(text.mid(start, i - start));
        // Steps over the LF of a CR LF pair, which would otherwise add an empty line.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) {
            ++i;
        }
        start = i + 1;
    }
    // Runs even for empty text, so the list always has at least one entry.
    lines.append(text.mid(start));
    return lines;
}

TextCharacters::TextCharacters(QStringView text) {
    // Every character above ASCII lands in the one slot no pattern asks about.
    for (const QChar c : text) {
        // Capping at 128 also keeps the index inside the 129 entries.
        seen[std::min<char16_t>(c.unicode(), 128)] = true;
    }
}

bool TextCharacters::MayHold(QLatin1String pattern) const {
    for (const char c : pattern) {
        const auto code = static_cast<unsigned char>(c);
        // Pattern characters above ASCII are passed over, as the table can't tell them apart.
        if (code < 128 && !seen[code]) {
            return false;
        }
    }
    return true;
}

// Nothing is carried over between calls, so a phrase must lie whole within one chunk to be found.
bool ContainsConnectionLost(const QString& chunk) {
    const QLatin1String windows("existing connection was forcibly closed by the remote host");
    const QLatin1String linux("Connection reset by peer");
    const TextCharacters held(chunk);
    return (held.MayHold(windows) && chunk.contains(windows)) ||
           (held.MayHold(linux) && chunk.contains(linux));
}

// Matching is case-sensitive, and one phrase anywhere in the text is enough.
bool ContainsConnectionFailed(const QString& text) {
    return text.contains(QLatin1String("A connection attempt failed")) ||
           text.contains(QLatin1String("Network communication timeout.")) ||
           text.contains(QLatin1String("Connection refused")) ||
           text.contains(QLatin1String("No route to host"));
}

bool ContainsDeviceNotReady(const QString& chunk) {
    return chunk.contains(QLatin1String("The device is not ready.")) ||
           chunk.contains(QLatin1String("No medium found"));
}

} // namespace interpret
