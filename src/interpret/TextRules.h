// Reading and formatting rules shared by every reader of hdl_dump's output.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

namespace interpret {

// Largest whole number the readers hand out; every figure is clamped into +/- this value.
inline constexpr qint64 kLargestWhole = qint64(1) << 53;

// The number at the start of the text once blanks, tabs and LFs are gone: sign, digits, one ".",
// digits; stops at the first other character; no leading number gives 0. Always finite.
double NumericValue(const QString& text);

// The nearest whole number, halves to the even neighbour; clamped to +/- kLargestWhole, NaN -> 0.
qint64 RoundHalfEven(double value);

// "#.0": one decimal, halves away from zero, no digit before the locale's separator below 1.
QString FormatHashDot0(double value);

// "0.00": at least one digit before the locale's separator and exactly two after it.
QString Format0_00(double value);

// The text from 1-based position position1, length characters long, cut at the end of the
// text; a start beyond the end or a length below 1 gives "", and a window that starts before
// position 1 keeps only its part inside the text.
QString Field(const QString& text, qsizetype position1, qsizetype length);

// The text from 1-based position position1 to its end ("" when the start is beyond the end).
QString FieldToEnd(const QString& text, qsizetype position1);

// The text without leading and trailing blanks (tabs and line ends stay).
QString TrimBlanks(const QString& text);

// The lines of the text split at LF, CR LF or a lone CR (a tool may end its lines with either);
// the part after the last line end is the last line (empty when the text ends with one).
QStringList SplitLinesLf(const QString& text);

// The ASCII characters a text holds, found in one pass over it. A text that lacks one of a
// pattern's characters cannot hold the pattern, which spares most of the searches that every
// read of a long transfer would otherwise get.
class TextCharacters {
public:
    explicit TextCharacters(QStringView text);
    // False when the text cannot hold the pattern; true when it may.
    bool MayHold(QLatin1String pattern) const;

private:
    std::array<bool, 129> seen{};
};

// True when the chunk reports that the console dropped the connection (Windows or Linux wording).
bool ContainsConnectionLost(const QString& chunk);

// True when the text reports that the console could not be reached (Windows or Linux wording).
bool ContainsConnectionFailed(const QString& text);

// True when the chunk reports a drive without a readable disc (Windows or Linux wording).
bool ContainsDeviceNotReady(const QString& chunk);

} // namespace interpret
