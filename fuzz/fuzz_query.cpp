// Feeds arbitrary text to the "query" reader and checks what its result promises.
#include "FuzzCheck.h"

#include "interpret/QueryParser.h"

namespace {

bool HasSizeSuffix(const QString& entry) {
    return entry.contains(QLatin1String("  [")) && entry.contains(QLatin1String(" GB]"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    const interpret::QueryResult query = interpret::ParseQuery(text);

    // Lines end at LF and at a lone CR (the Linux tool's progress records), so both bound them.
    const qsizetype lines = text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r')) + 1;
    FUZZ_CHECK(query.ps2Disks.size() <= lines);
    FUZZ_CHECK(query.opticalDrives.size() <= lines);
    FUZZ_CHECK(query.formatDisks.size() <= lines);
    for (const QString& entry : query.ps2Disks) {
        FUZZ_CHECK(entry.endsWith(QLatin1String(" GB]")));
    }
    for (const QString& entry : query.opticalDrives) {
        FUZZ_CHECK(entry.endsWith(QLatin1String(" GB]")));
    }
    for (const QString& entry : query.formatDisks) {
        FUZZ_CHECK(HasSizeSuffix(entry));
        FUZZ_CHECK(entry.endsWith(QLatin1String(" - Playstation2 Formatted")) ||
                   entry.endsWith(QLatin1String(" - Unknown Format")));
    }

    // CR LF and LF line ends give the same lists.
    if (!text.contains(QLatin1Char('\r'))) {
        QString windows = text;
        windows.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        const interpret::QueryResult again = interpret::ParseQuery(windows);
        FUZZ_CHECK(again.ps2Disks == query.ps2Disks);
        FUZZ_CHECK(again.opticalDrives == query.opticalDrives);
        FUZZ_CHECK(again.formatDisks == query.formatDisks);
    }
    return 0;
}
