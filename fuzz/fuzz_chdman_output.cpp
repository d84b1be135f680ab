// Feeds arbitrary output to the readers of chdman's words and checks what their results promise.
#include "FuzzCheck.h"

#include "chd/ChdmanOutput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);

    const chd::ChdInfo info = chd::ParseChdInfo(text);
    FUZZ_CHECK(info.logicalBytes >= 0);
    FUZZ_CHECK(info.read || info.logicalBytes == 0);

    if (const std::optional<double> percent = chd::LastPercent(text)) {
        FUZZ_CHECK(*percent >= 0.0 && *percent <= 100.0);
    }

    // One line, trimmed, never the banner or the closing words that say nothing.
    const QString line = chd::FailureLine(text);
    FUZZ_CHECK(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')));
    FUZZ_CHECK(line == line.trimmed());
    FUZZ_CHECK(!line.startsWith(QLatin1String("chdman - ")));
    FUZZ_CHECK(!line.startsWith(QLatin1String("Fatal error occurred")));
    return 0;
}
