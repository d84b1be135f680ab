// Where a game's title comes from: a title list the user picked, the tool's own disc database,
// the image's file name, and last the disc's volume label.
#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace titles {

// The tool's limit for a game name: longer names are stored but can no longer be found.
constexpr qsizetype kTitleLimitBytes = 64;

// A game ID in one form whatever way it is written: "SLUS_203.12", "SLUS-20312" and
// "slus20312" all give "SLUS20312". Empty when the text is no game ID (four letters, five
// digits).
QString NormalizeGameId(const QString& text);

// A title list of "ID;Title" or "ID,Title" lines. Blank lines and lines starting with "#" are
// passed over; any other line that does not give an ID and a title is counted and skipped.
struct TitleList {
    QHash<QString, QString> titles; // by normalized ID; a later line of the same ID wins
    int malformedLines = 0;
};
TitleList ParseTitleList(const QByteArray& bytes);

// One entry of the tool's disc database: "<startup>" = "<name>;0x<flags>".
struct DiscDatabaseEntry {
    QString name;
    QString flags; // as an install takes them, e.g. "+1+3"; empty for 0x00
};
// The entries by normalized ID, read the way the tool reads its files (quoted or bare keys and
// values, backslash escapes in quotes, a later line of the same key wins).
QHash<QString, DiscDatabaseEntry> ParseDiscDatabase(const QByteArray& bytes);
// "+1+3" for 0x05: bit n-1 stands for mode n.
QString FlagsFromMask(unsigned mask);

// The sources of one lookup; absent ones are simply not asked.
struct TitleSources {
    const TitleList* userList = nullptr;
    const QHash<QString, DiscDatabaseEntry>* discDatabase = nullptr;
};

struct ChosenTitle {
    QString title;
    QString flags; // from the disc database when its entry gave the title, else empty
};

// The title for a game: the user's list, then a disc database entry that is more than the
// volume label (the tool's own probe writes the label there), then fileName (pass it only for
// images added many at once; empty to leave it out), then the whole volume label. Cut to the
// tool's limit at a word boundary.
ChosenTitle ChooseTitle(const TitleSources& sources, const QString& startup,
                        const QString& volumeLabel, const QString& fileName = QString());

// The text cut to at most limit bytes of UTF-8, at the last blank that keeps it within the
// limit (mid-word only when the first word alone is longer), trailing blanks removed.
QString CutToBytes(const QString& text, qsizetype limit = kTitleLimitBytes);

} // namespace titles
