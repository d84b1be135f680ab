// Feeds arbitrary text to the hdl_toc reader and checks what its result promises.
#include "FuzzCheck.h"

#include "interpret/TocParser.h"

namespace {

bool IsTrimmed(const QString& cell) {
    // Only plain spaces count: a tab at either end would pass, and so does an empty cell.
    return !cell.startsWith(QLatin1Char(' ')) && !cell.endsWith(QLatin1Char(' '));
}

bool SameGames(const QVector<interpret::TocGame>& a, const QVector<interpret::TocGame>& b) {
    // The sizes are compared first, which keeps b[i] in range in the loop below.
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].title != b[i].title || a[i].startup != b[i].startup || a[i].size != b[i].size ||
            a[i].type != b[i].type || a[i].flags != b[i].flags) {
            return false;
        }
    }
    return true;
}

// Compares the games in order and then the totals, the bar and the label, so a difference in any
// of them counts as a different reading.
bool SameResult(const interpret::TocResult& a, const interpret::TocResult& b) {
    return SameGames(a.games, b.games) && a.hasSpace == b.hasSpace && a.totalMb == b.totalMb &&
           a.usedMb == b.usedMb && a.barMaximum == b.barMaximum && a.barValue == b.barValue &&
           a.spaceLabel == b.spaceLabel;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = FuzzText(data, size);
    const interpret::TocResult toc = interpret::ParseToc(text);

    FUZZ_CHECK(toc.totalMb >= 0);
    FUZZ_CHECK(toc.usedMb >= 0);
    FUZZ_CHECK(toc.barMaximum >= 0);
    FUZZ_CHECK(toc.barValue >= 0 && toc.barValue <= toc.barMaximum);
    // The label and the flag must agree both ways: space without a label fails, and so does a
    // label without space.
    FUZZ_CHECK(toc.hasSpace == !toc.spaceLabel.isEmpty());
    if (toc.hasSpace) {
        FUZZ_CHECK(toc.spaceLabel.endsWith(QLatin1String("GB Available")));
    }
    // The header line is never a game.
    FUZZ_CHECK(toc.games.size() <= text.count(QLatin1Char('\n')) + text.count(QLatin1Char('\r')));
    for (const interpret::TocGame& game : toc.games) {
        FUZZ_CHECK(IsTrimmed(game.title) && IsTrimmed(game.startup) && IsTrimmed(game.type) &&
                   IsTrimmed(game.flags));
        FUZZ_CHECK(game.size.endsWith(QLatin1String("GB")));
        // These are upper bounds on the cut cells, so shorter and empty ones pass.
        FUZZ_CHECK(game.type.size() <= 3 && game.startup.size() <= 12 && game.flags.size() <= 15);
    }

    // The Windows tool ends its lines with CR LF, the Linux one with LF: both read alike.
    if (!text.contains(QLatin1Char('\r'))) {
        // Only text without a CR gets here. Text already holding CR LF would become CR CR LF,
        // which is no longer the same listing with other line ends. Here "a\nb" becomes "a\r\nb"
        // and must give an equal result.
        QString windows = text;
        windows.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        FUZZ_CHECK(SameResult(toc, interpret::ParseToc(windows)));
    }
    return 0;
}
