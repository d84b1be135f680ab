// Feeds arbitrary chunks to the "cdvd_info2" reader and checks what its result promises.
#include "FuzzCheck.h"

#include "interpret/DiscInfoParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString chunk = FuzzText(data, size);
    const interpret::DiscInfoResult info = interpret::ParseDiscInfo(chunk);

    // A chunk that is no result must leave no half-read text behind.
    if (!info.isResult) {
        FUZZ_CHECK(info.startup.isEmpty() && info.name.isEmpty() && info.size.isEmpty() &&
                   info.type.isEmpty());
        return 0;
    }
    FUZZ_CHECK(!info.startup.contains(QLatin1Char('"')));
    FUZZ_CHECK(!info.name.contains(QLatin1Char('\n')));
    // A result may come without a type, but not without a size: an empty one fails the unit check
    // below.
    FUZZ_CHECK(info.type.isEmpty() || info.type == QLatin1String("CD-ROM") ||
               info.type == QLatin1String("DVD-ROM"));
    FUZZ_CHECK(info.size.endsWith(QLatin1String("GB")));
    // The size is text, so a negative number would show as a leading minus.
    FUZZ_CHECK(!info.size.startsWith(QLatin1Char('-')));
    return 0;
}
