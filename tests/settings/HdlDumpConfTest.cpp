/*
 * Checks how hdl_dump.conf text is turned into settings values and back, and how the file is
 * located and read. Loading edits a values struct in place, so each case depends on what the
 * struct held before. Building writes eight fixed lines from the values, then appends those lines
 * of the old text that hdl_dump would not read as one of the eight keys. Text values can also
 * travel as raw bytes beside their decoded form, and such bytes take precedence when the file is
 * built. The path tests change HOME for the whole process and put it back afterwards.
 */
#include "settings/HdlDumpConf.h"
#include "support/CaseName.h"
#include "support/DefaultFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// GoogleTest finds this through argument-dependent lookup, so it has to sit in the global
// namespace beside the type; inside the unnamed namespace below it would not be found. The speed
// text is cut to 40 characters because one case holds a megabyte of it.
void PrintTo(const HdlDumpConfValues& v, std::ostream* os) {
    *os << "{autoThrottle=" << v.autoThrottle << " discDatabase=\"" << v.discDatabase.toStdString()
        << "\" enableAspi=" << v.enableAspi << " limit28bit=" << v.limit28bit
        << " toxicOs=" << v.toxicOs << " targetKbps=\"" << v.targetKbps.left(40).toStdString()
        << "\" useCompression=" << v.useCompression << "}";
}

namespace {

const HdlDumpConfValues kFresh;

// Every value differs from a fresh window's, so a line that changes nothing is visible.
const HdlDumpConfValues kAllFlipped{.autoThrottle = true,
                                    .discDatabase = QStringLiteral("db"),
                                    .enableAspi = false,
                                    .limit28bit = false,
                                    .toxicOs = true,
                                    .targetKbps = QStringLiteral("900"),
                                    .useCompression = true};

// Each pair of backslashes in the file needs four in this literal. The last_ip line has no field
// in the values struct; it is a constant that the writer adds by itself.
const char* const kSavedFile = "\"auto_throttle\" = \"1\"\n"
                               "\"disc_database_file\" = \"C:\\\\PS2\\\\db.txt\"\n"
                               "\"enable_aspi\" = \"no\"\n"
                               "\"last_ip\" = \"192.168.0.10\"\n"
                               "\"limit_to_28bit\" = \"no\"\n"
                               "\"partition_naming\" = \"toxicos\"\n"
                               "\"target_kbps\" = \"4000\"\n"
                               "\"use_compression\" = \"yes\"\n";

// What kSavedFile means once loaded. The two are used in both directions, as load result and as
// build input, so a change to one needs the same change in the other.
const HdlDumpConfValues kSavedValues{.autoThrottle = true,
                                     .discDatabase = QStringLiteral("C:\\PS2\\db.txt"),
                                     .enableAspi = false,
                                     .limit28bit = false,
                                     .toxicOs = true,
                                     .targetKbps = QStringLiteral("4000"),
                                     .useCompression = true};

// The struct is taken by value, so the shared constants stay as they are. A plain function pointer
// is enough because the lambdas passed in capture nothing.
HdlDumpConfValues with(HdlDumpConfValues values, void (*change)(HdlDumpConfValues&)) {
    change(values);
    return values;
}

// 37 is odd and so shares no factor with 256: the 512 steps give each byte value exactly twice,
// including zero, line ends, quotes and equals signs. The sequence is fixed, so a failure can be
// repeated.
QByteArray garbage() {
    QByteArray bytes;
    for (int i = 0; i < 512; ++i) {
        bytes += static_cast<char>((i * 37) % 256);
    }
    return bytes;
}

// The start values matter as much as the text: a line that must be ignored shows only if obeying
// it would change them.
struct ReadCase {
    const char* name;
    QByteArray text;
    HdlDumpConfValues start;
    HdlDumpConfValues expected;
};

class HdlDumpConfReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HdlDumpConfReadTest, AppliesTheLinesInFileOrder) {
    HdlDumpConfValues values = GetParam().start;
    ApplyHdlDumpConfText(GetParam().text, values);
    EXPECT_EQ(values, GetParam().expected);
}

// The replacement does not look again at text it has just inserted, so turning \n into \r\n ends
// after one pass.
QByteArray withEnds(const char* text, const char* end) {
    QByteArray result(text);
    result.replace("\n", end);
    return result;
}

// For auto_throttle the numeric value decides: " 1.0 kbps" counts as one and checks the box, "yes"
// has no number and unchecks it, while 2 and 0.5 leave it alone. The other switches need an exact
// "yes", so "Yes" and "yes " both switch off. Backslashes are paired from the left: three in the
// file become two, one from the pair and one left over.
INSTANTIATE_TEST_SUITE_P(
    Files, HdlDumpConfReadTest,
    ::testing::Values(
        ReadCase{"LfFile", withEnds(kSavedFile, "\n"), kFresh, kSavedValues},
        ReadCase{"CrLfFile", withEnds(kSavedFile, "\r\n"), kFresh, kSavedValues},
        ReadCase{"CrFile", withEnds(kSavedFile, "\r"), kFresh, kSavedValues},
        ReadCase{"ExtraCrLfAtTheEnd", withEnds(kSavedFile, "\n") + "\r\n", kFresh, kSavedValues},
        ReadCase{"EmptyFileChangesNothing", "", kAllFlipped, kAllFlipped},
        ReadCase{"OnlyBlankLinesChangeNothing", "\n\r\n\r   \n", kAllFlipped, kAllFlipped},
        ReadCase{"CapitalisedKeyIgnored", "\"Enable_aspi\" = \"no\"\n", kFresh, kFresh},
        ReadCase{"NoBlanksAroundEqualsReadAsTheToolDoes", "\"enable_aspi\"=\"no\"\n", kFresh,
                 with(kFresh, [](HdlDumpConfValues& v) { v.enableAspi = false; })},
        ReadCase{"LastIpChangesNothing", "\"last_ip\" = \"10.0.0.1\"\n", kAllFlipped, kAllFlipped},
        ReadCase{"UnknownKeyChangesNothing", "\"dma\" = \"yes\"\n# comment\n", kFresh, kFresh},
        ReadCase{"RepeatedKeyLastWins", "\"target_kbps\" = \"100\"\n\"target_kbps\" = \"200\"\n",
                 kFresh,
                 with(kFresh, [](HdlDumpConfValues& v) { v.targetKbps = QStringLiteral("200"); })},
        ReadCase{"AutoThrottleYesUnchecks", "\"auto_throttle\" = \"yes\"\n", kAllFlipped,
                 with(kAllFlipped, [](HdlDumpConfValues& v) { v.autoThrottle = false; })},
        ReadCase{"AutoThrottleOtherNumberLeavesItChecked", "\"auto_throttle\" = \"2\"\n",
                 kAllFlipped, kAllFlipped},
        ReadCase{"AutoThrottleOtherNumberLeavesItUnchecked", "\"auto_throttle\" = \"0.5\"\n",
                 kFresh, kFresh},
        ReadCase{"AutoThrottleNumericValueOfOne", "\"auto_throttle\" = \" 1.0 kbps\"\n", kFresh,
                 with(kFresh, [](HdlDumpConfValues& v) { v.autoThrottle = true; })},
        ReadCase{"YesIsExact", "\"enable_aspi\" = \"Yes\"\n\"use_compression\" = \"yes \"\n",
                 kAllFlipped,
                 with(kAllFlipped,
                      [](HdlDumpConfValues& v) { v.enableAspi = v.useCompression = false; })},
        ReadCase{"PartitionNamingOtherLeavesToxicOs",
                 "\"partition_naming\" = \"TOXICOS\"\n\"partition_naming\" = \"none\"\n",
                 kAllFlipped, kAllFlipped},
        ReadCase{"PartitionNamingToxicOsChecks", "\"partition_naming\" = \"toxicos\"\n", kFresh,
                 with(kFresh, [](HdlDumpConfValues& v) { v.toxicOs = true; })},
        ReadCase{"DoubledBackslashesHalved", "\"disc_database_file\" = \"D:\\\\games\\\\db.txt\"\n",
                 kFresh,
                 with(kFresh,
                      [](HdlDumpConfValues& v) {
                          // The file text holds two backslashes at each place and the value keeps
                          // one of them.
                          v.discDatabase = QStringLiteral("D:\\games\\db.txt");
                      })},
        ReadCase{"NetworkPathKeepsItsLeadingPair",
                 "\"disc_database_file\" = \"\\\\\\\\server\\\\share\\\\db\"\n", kFresh,
                 with(kFresh,
                      [](HdlDumpConfValues& v) {
                          // The file has four backslashes in front of the server name; halving
                          // leaves the two that a network path needs.
                          v.discDatabase = QStringLiteral("\\\\server\\share\\db");
                      })},
        ReadCase{
            "OddBackslashesPairedFromTheLeft", "\"disc_database_file\" = \"a\\\\\\b\"\n", kFresh,
            with(kFresh, [](HdlDumpConfValues& v) { v.discDatabase = QStringLiteral("a\\\\b"); })},
        ReadCase{"QuoteInsideTheValueIsLost", "\"target_kbps\" = \"12\"34\"\n", kFresh,
                 with(kFresh, [](HdlDumpConfValues& v) { v.targetKbps = QStringLiteral("1234"); })},
        ReadCase{
            "ValueIsNotTrimmed", "\"target_kbps\" = \" 100 \" \n", kFresh,
            with(kFresh, [](HdlDumpConfValues& v) { v.targetKbps = QStringLiteral(" 100  "); })},
        ReadCase{"KeyIsTrimmedAndUnquoted", "  \"use_compression\"   = yes\n", kFresh,
                 with(kFresh, [](HdlDumpConfValues& v) { v.useCompression = true; })},
        ReadCase{
            "FirstSeparatorSplits", "\"disc_database_file\" = \"a = b\"\n", kFresh,
            with(kFresh, [](HdlDumpConfValues& v) { v.discDatabase = QStringLiteral("a = b"); })},
        ReadCase{"EmptyTextsAreTaken", "\"target_kbps\" = \"\"\n\"disc_database_file\" = \n",
                 kAllFlipped,
                 with(kAllFlipped,
                      [](HdlDumpConfValues& v) {
                          // A key with nothing after the separator is still a value, so it clears
                          // the text. Only a missing line leaves the old text in place.
                          v.targetKbps.clear();
                          v.discDatabase.clear();
                      })},
        ReadCase{
            "OneMegabyteLine",
            QByteArray(1 << 20, '=') + "\n\"target_kbps\" = \"" + QByteArray(1 << 20, '7') +
                "\"\n",
            kFresh,
            with(kFresh,
                 [](HdlDumpConfValues& v) { v.targetKbps = QString(1 << 20, QLatin1Char('7')); })},
        ReadCase{"GarbageAroundAGoodLine",
                 garbage() + "\n\"use_compression\" = \"yes\"\n" + garbage(), kFresh,
                 with(kFresh, [](HdlDumpConfValues& v) { v.useCompression = true; })}),
    CaseName());

TEST(HdlDumpConfWrite, SavedFileIsTheEightLinesExactly) {
    // Compared byte for byte, so the order of the keys, the blanks around the equals sign and the
    // final line end are all part of the contract.
    EXPECT_EQ(BuildHdlDumpConfText(kSavedValues, {}).toStdString(), kSavedFile);
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, {}).toStdString(), FreshHdlDumpConf().toStdString());
}

TEST(HdlDumpConfWrite, SaveThenLoadRestoresEveryValue) {
    const HdlDumpConfValues cases[] = {
        kSavedValues,
        kAllFlipped,
        kFresh,
        with(kFresh,
             [](HdlDumpConfValues& v) {
                 // This path has a backslash pair at the front, another in the middle and a single
                 // one at the end. The last is doubled just before the closing quote and must not
                 // swallow it when read back.
                 v.discDatabase = QStringLiteral("\\\\server\\share\\odd\\\\name\\");
                 // Values are not trimmed in either direction, so the outer blanks have to
                 // survive.
                 v.targetKbps = QStringLiteral(" 12 ");
             }),
    };
    for (const HdlDumpConfValues& saved : cases) {
        // The switches start opposite to the saved ones and the texts start as "stale", so a field
        // that the load fails to set shows up in the comparison.
        HdlDumpConfValues loaded{.autoThrottle = !saved.autoThrottle,
                                 .discDatabase = QStringLiteral("stale"),
                                 .enableAspi = !saved.enableAspi,
                                 .limit28bit = !saved.limit28bit,
                                 .toxicOs = false,
                                 .targetKbps = QStringLiteral("stale"),
                                 .useCompression = !saved.useCompression};
        ApplyHdlDumpConfText(BuildHdlDumpConfText(saved, {}), loaded);
        // Line 6 is fixed, so ToxicOS naming always comes back checked.
        HdlDumpConfValues expected = saved;
        // Only this field may differ from what was saved: kFresh has it off, yet the written
        // partition_naming line turns it on again.
        expected.toxicOs = true;
        EXPECT_EQ(loaded, expected);
    }
}

TEST(HdlDumpConfWrite, AutoThrottleYesIsSavedAsZero) {
    // The box starts checked, so a written 0 can come only from the "yes" line having unchecked
    // it.
    HdlDumpConfValues values = kAllFlipped;
    ApplyHdlDumpConfText("\"auto_throttle\" = \"yes\"\n", values);
    EXPECT_TRUE(BuildHdlDumpConfText(values, {}).startsWith("\"auto_throttle\" = \"0\"\n"));
}

TEST(HdlDumpConfWrite, OtherLinesOfTheOldFileFollowTheEightInOrder) {
    // The old text mixes \r\n, \r and \n and has no line end at its close. Three of its nine lines
    // are read as written keys and dropped: enable_aspi, last_ip and the target_kbps line without
    // blanks. The other six, with the blank line and the capitalised key among them, follow in
    // their order, each ending in \n.
    const QByteArray old = "# tuned by hand\r\n"
                           "\"enable_aspi\" = \"yes\"\r\n"
                           "\"dma\" = \"udma4\"\r\n"
                           "\"Target_kbps\" = \"1\"\r\n"
                           "  \"last_ip\"  = \"10.0.0.9\"\r\n"
                           "\r\n"
                           "no separator here\r"
                           "\"my_key\" = \"caf\xe9\"\n"
                           "\"target_kbps\"=\"gone: the tool reads this as the key\"";
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, old).toStdString(),
              BuildHdlDumpConfText(kFresh, {}).toStdString() +
                  "# tuned by hand\n"
                  "\"dma\" = \"udma4\"\n"
                  "\"Target_kbps\" = \"1\"\n"
                  "\n"
                  "no separator here\n"
                  "\"my_key\" = \"caf\xe9\"\n");
}

struct KeyLineCase {
    const char* label;
    const char* line;
    bool isKey; // hdl_dump reads it as one of the eight keys
};

class ToolKeyLineTest : public ::testing::TestWithParam<KeyLineCase> {};

// A line the tool reads as one of the eight is replaced by the written line; any other stays.
TEST_P(ToolKeyLineTest, IsReplacedExactlyWhenTheToolReadsItAsTheKey) {
    const KeyLineCase& c = GetParam();
    // The outer QByteArray gives the joined text a definite type, since Qt's operator+ may return
    // a builder object instead. The conditional below needs the same so that both of its branches
    // agree.
    const QByteArray written = BuildHdlDumpConfText(kFresh, QByteArray(QByteArray(c.line) + "\n"));
    const QByteArray eight = BuildHdlDumpConfText(kFresh, {});
    EXPECT_EQ(written, c.isKey ? eight : QByteArray(eight + c.line + "\n"));
    // The predicate has to give the same answer as the builder. If they drifted apart, a line
    // could be reported as kept and still be dropped, or the other way round.
    EXPECT_EQ(IsWrittenConfKeyLine(c.line), c.isKey);
}

// Quotes around the key and blanks beside it are optional, but the name must match in case, any
// opening quote must close right after it, and an equals sign must follow. A near miss is carried
// over as an unknown line.
INSTANTIATE_TEST_SUITE_P(
    Lines, ToolKeyLineTest,
    ::testing::Values(KeyLineCase{"Written", "\"limit_to_28bit\" = \"no\"", true},
                      KeyLineCase{"NoBlanks", "\"limit_to_28bit\"=\"no\"", true},
                      KeyLineCase{"Unquoted", "limit_to_28bit=no", true},
                      KeyLineCase{"UnquotedWithBlanks", "  limit_to_28bit \t=  no ", true},
                      KeyLineCase{"LeadingTab", "\t\"target_kbps\" = 5", true},
                      KeyLineCase{"QuotedKeyBlankBeforeEquals", "\"last_ip\"   =\"1.2.3.4\"", true},
                      KeyLineCase{"EmptyValue", "disc_database_file=", true},
                      KeyLineCase{"OtherCase", "\"Limit_to_28bit\" = \"no\"", false},
                      KeyLineCase{"NoEquals", "\"limit_to_28bit\" \"no\"", false},
                      KeyLineCase{"QuoteInsideKey", "\"limit_to_28bit\\\"\" = \"no\"", false},
                      KeyLineCase{"UnclosedQuote", "\"limit_to_28bit = no", false},
                      KeyLineCase{"Comment", "# limit_to_28bit = no", false},
                      KeyLineCase{"KeyWithBlankInside", "limit_to 28bit = no", false},
                      KeyLineCase{"NotUtf8", "\"my_key\" = \"caf\xe9\"", false}),
    CaseName());

TEST(HdlDumpConfRead, ATextValueComesWithItsBytesAsTheFileHeldThem) {
    HdlDumpConfValues values;
    HdlDumpConfRawTexts raw;
    // Neither \xe9 before a backslash nor \xff is valid UTF-8, so an ordinary decode would lose
    // both bytes. The second line also has an unquoted key without blanks, which must deliver its
    // raw bytes just the same.
    ApplyHdlDumpConfText("\"disc_database_file\" = \"/db/caf\xe9\\\\x.list\"\n"
                         "target_kbps=\"9\xff\"\n",
                         values, &raw);
    // The undecodable byte becomes a lone surrogate, 0xDC00 + 0xE9 = 0xDCE9, which valid text
    // cannot contain and which can therefore be turned back into the byte.
    EXPECT_EQ(values.discDatabase, QStringLiteral("/db/caf") + QChar(0xDCE9) +
                                       QStringLiteral("\\x.list"));
    ASSERT_TRUE(raw.discDatabase);
    // The raw form has lost its outer quotes but still has both backslashes, whereas the decoded
    // value above has one.
    EXPECT_EQ(*raw.discDatabase, QByteArray("/db/caf\xe9\\\\x.list"));
    ASSERT_TRUE(raw.targetKbps);
    EXPECT_EQ(*raw.targetKbps, QByteArray("9\xff"));
    // Kept or not, the bytes come back as they were.
    for (const QByteArray& written :
         {BuildHdlDumpConfText(values, {}, raw), BuildHdlDumpConfText(values, {})}) {
        // With the raw text the bytes are copied. Without it, the surrogate turns back into \xe9
        // and the single backslash is doubled, which gives the same line.
        EXPECT_TRUE(written.contains("\"disc_database_file\" = \"/db/caf\xe9\\\\x.list\"\n"));
        EXPECT_TRUE(written.contains("\"target_kbps\" = \"9\xff\"\n"));
    }
    // A kept value is written as the file held it, whatever the box shows.
    values.targetKbps = QStringLiteral("cut");
    // The raw text wins over the value, so a caller that wants an edited text written has to leave
    // its raw entry unset.
    EXPECT_TRUE(BuildHdlDumpConfText(values, {}, raw).contains("\"target_kbps\" = \"9\xff\"\n"));
}

TEST(HdlDumpConfWrite, AFileOfOnlyTheEightKeysComesOutAsTheEightLines) {
    const QByteArray eight = BuildHdlDumpConfText(kFresh, {});
    const QByteArray crLfOld = withEnds(kSavedFile, "\r\n");
    // The old file supplies no values here: its eight lines are dropped and those of kFresh stand
    // alone.
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, crLfOld).toStdString(), eight.toStdString());
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, eight).toStdString(), eight.toStdString());
    // Building on its own output must change nothing, or the extra line would be added again with
    // each save.
    const QByteArray withExtra = BuildHdlDumpConfText(kFresh, "x\n");
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, withExtra).toStdString(), withExtra.toStdString());
}

struct HomeCase {
    const char* home;
    const char* expected;
};

// HomeCase lives in the unnamed namespace, so its printer has to be in there too for GoogleTest to
// find it.
void PrintTo(const HomeCase& c, std::ostream* os) {
    *os << "HOME=" << c.home;
}

// HOME belongs to the whole process. TearDown runs after a failed expectation as well, so the
// changed value does not reach later tests.
class DefaultPathTest : public ::testing::TestWithParam<HomeCase> {
protected:
    void SetUp() override { saved = qgetenv("HOME"); }
    void TearDown() override { qputenv("HOME", saved); }
    QByteArray saved;
};

// A slash is added only when HOME does not end in one, so "/" gives "/.hdl_dump.conf" and not two
// slashes.
TEST_P(DefaultPathTest, IsTheDotFileInHome) {
    qputenv("HOME", GetParam().home);
    EXPECT_EQ(DefaultHdlDumpConfPath().toStdString(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Homes, DefaultPathTest,
                         ::testing::Values(HomeCase{"/home/tester", "/home/tester/.hdl_dump.conf"},
                                           HomeCase{"/home/tester/", "/home/tester/.hdl_dump.conf"},
                                           HomeCase{"/", "/.hdl_dump.conf"},
                                           HomeCase{"/home/j\xc3\xb6rg",
                                                    "/home/j\xc3\xb6rg/.hdl_dump.conf"}));

TEST(DefaultPath, EmptyHomeFallsBackToTheSystemsHome) {
    const QByteArray saved = qgetenv("HOME");
    qputenv("HOME", "");
    const QString path = DefaultHdlDumpConfPath();
    // Asked while HOME is still empty, so that Qt answers under the same conditions as the
    // function being tested. After the restore it would name a different folder.
    QString home = QDir::homePath();
    qputenv("HOME", saved);
    // QDir::homePath() has no trailing slash unless it is the root itself, where another one would
    // spoil the expected path.
    if (!home.endsWith(QLatin1Char('/'))) {
        home += QLatin1Char('/');
    }
    EXPECT_EQ(path.toStdString(), home.toStdString() + ".hdl_dump.conf");
}

TEST(ReadBytesFile, ReadsTheBytesAsTheyAre) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hdl_dump.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The value holds a valid two-byte character followed by \xff, which is not valid UTF-8. Any
    // decoding on the way would change the last byte.
    file.write("\"target_kbps\" = \"j\xc3\xb6\xff\"\n");
    // Closing flushes the buffer; a read before that could find the file still empty.
    file.close();
    QByteArray bytes;
    ASSERT_TRUE(ReadBytesFile(path, bytes));
    EXPECT_EQ(bytes, QByteArray("\"target_kbps\" = \"j\xc3\xb6\xff\"\n"));
}

TEST(ReadBytesFile, MissingFileOrFolderIsFalse) {
    QTemporaryDir dir;
    // The marker text shows that a failed read leaves the caller's buffer as it was. A folder
    // fails in the same way as a missing file.
    QByteArray bytes("untouched");
    EXPECT_FALSE(ReadBytesFile(dir.filePath(QStringLiteral("none.conf")), bytes));
    EXPECT_FALSE(ReadBytesFile(dir.path(), bytes));
    EXPECT_EQ(bytes, QByteArray("untouched"));
}

} // namespace
