// Feeds arbitrary numbers and texts to the reading and formatting rules every reader relies on.
#include "FuzzCheck.h"

#include "interpret/TextRules.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fuzzer/FuzzedDataProvider.h>

namespace {

// The digits after the locale's separator: exactly `decimals` of them, and digits before it.
bool HasDecimals(const QString& text, int decimals) {
    const QString point = QLocale().decimalPoint();
    const qsizetype at = text.lastIndexOf(point);
    if (at < 0 || text.size() - at - point.size() != decimals) {
        return false;
    }
    for (qsizetype i = at + point.size(); i < text.size(); ++i) {
        if (!text.at(i).isDigit()) {
            return false;
        }
    }
    return true;
}

void CheckNumber(double value) {
    const qint64 whole = interpret::RoundHalfEven(value);
    FUZZ_CHECK(whole >= -interpret::kLargestWhole && whole <= interpret::kLargestWhole);
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        FUZZ_CHECK(std::fabs(static_cast<double>(whole) - value) <= 0.5);
    }
    FUZZ_CHECK(HasDecimals(interpret::FormatHashDot0(value), 1));
    FUZZ_CHECK(HasDecimals(interpret::Format0_00(value), 2));
}

// The window [position1, position1 + length) of 1-based positions, kept inside the text.
QString ExpectedField(const QString& text, qsizetype position1, qsizetype length) {
    const qsizetype first = std::max<qsizetype>(position1, 1);
    const qsizetype end = std::min<qsizetype>(position1 + length, text.size() + 1);
    return end <= first ? QString() : text.mid(first - 1, end - first);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);

    double raw = 0;
    const std::vector<uint8_t> bytes = provider.ConsumeBytes<uint8_t>(sizeof raw);
    if (!bytes.empty()) {
        std::memcpy(&raw, bytes.data(), bytes.size());
    }
    CheckNumber(raw);

    const QString text = QString::fromStdString(provider.ConsumeRandomLengthString(512));
    const double read = interpret::NumericValue(text);
    FUZZ_CHECK(std::isfinite(read));
    CheckNumber(read);
    // Blanks, tabs and line feeds never change the number a text reads as.
    QString spread;
    for (const QChar c : text) {
        spread += c;
        spread += QLatin1String(" \t\n");
    }
    FUZZ_CHECK(interpret::NumericValue(spread) == read);

    // Positions and lengths as the readers compute them: within a few text lengths of the text.
    const qsizetype reach = 2 * text.size() + 4;
    const qsizetype position1 = provider.ConsumeIntegralInRange<qsizetype>(-reach, reach);
    const qsizetype length = provider.ConsumeIntegralInRange<qsizetype>(-reach, reach);
    FUZZ_CHECK(interpret::Field(text, position1, length) == ExpectedField(text, position1, length));
    if (position1 >= 1) {
        FUZZ_CHECK(interpret::FieldToEnd(text, position1) == text.mid(position1 - 1));
    }

    const QString trimmed = interpret::TrimBlanks(text);
    FUZZ_CHECK(!trimmed.startsWith(QLatin1Char(' ')) && !trimmed.endsWith(QLatin1Char(' ')));
    FUZZ_CHECK(text.contains(trimmed));

    // Joining the lines again gives the text with every line end (CR LF, LF, CR) made one LF.
    QString withoutCr = text;
    withoutCr.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    withoutCr.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FUZZ_CHECK(interpret::SplitLinesLf(text).join(QLatin1Char('\n')) == withoutCr);
    return 0;
}
