// Feeds arbitrary hdl_dump.conf texts to the reader, writes the values back over the same text
// and checks that the file reads back as the values written and keeps the tool's other lines.
#include "FuzzCheck.h"

#include "settings/HdlDumpConf.h"

#include <QByteArray>
#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray existing(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    HdlDumpConfValues values;
    ApplyHdlDumpConfText(existing, values);

    // The boxes the user may have changed since the file was read.
    const uint8_t flips = size == 0 ? 0 : data[size - 1];
    values.autoThrottle ^= (flips & 1) != 0;
    values.enableAspi ^= (flips & 2) != 0;
    values.limit28bit ^= (flips & 4) != 0;
    values.useCompression ^= (flips & 8) != 0;
    values.toxicOs ^= (flips & 16) != 0;

    const QByteArray written = BuildHdlDumpConfText(values, existing);
    FUZZ_CHECK(written.endsWith('\n'));
    FUZZ_CHECK(written.startsWith("\"auto_throttle\" = \""));

    HdlDumpConfValues reread;
    ApplyHdlDumpConfText(written, reread);
    HdlDumpConfValues expected = values;
    // The program always writes the naming line that turns this box on.
    expected.toxicOs = true;
    FUZZ_CHECK(reread == expected);

    // Saving again without a change gives the same file.
    FUZZ_CHECK(BuildHdlDumpConfText(values, written) == written);

    // Lines that the tool does not read as one of the eight keys are kept byte for byte.
    const QList<QByteArray> writtenLines = written.split('\n');
    for (const QByteArray& line : existing.split('\n')) {
        if (!IsWrittenConfKeyLine(line) && !line.contains('\r') && !line.isEmpty()) {
            FUZZ_CHECK(writtenLines.contains(line));
        }
    }
    return 0;
}
