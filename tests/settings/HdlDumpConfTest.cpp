#include "settings/HdlDumpConf.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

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

const char* const kSavedFile = "\"auto_throttle\" = \"1\"\n"
                               "\"disc_database_file\" = \"C:\\\\PS2\\\\db.txt\"\n"
                               "\"enable_aspi\" = \"no\"\n"
                               "\"last_ip\" = \"192.168.0.10\"\n"
                               "\"limit_to_28bit\" = \"no\"\n"
                               "\"partition_naming\" = \"toxicos\"\n"
                               "\"target_kbps\" = \"4000\"\n"
                               "\"use_compression\" = \"yes\"\n";

const HdlDumpConfValues kSavedValues{.autoThrottle = true,
                                     .discDatabase = QStringLiteral("C:\\PS2\\db.txt"),
                                     .enableAspi = false,
                                     .limit28bit = false,
                                     .toxicOs = true,
                                     .targetKbps = QStringLiteral("4000"),
                                     .useCompression = true};

HdlDumpConfValues with(HdlDumpConfValues values, void (*change)(HdlDumpConfValues&)) {
    change(values);
    return values;
}

QString garbage() {
    QByteArray bytes;
    for (int i = 0; i < 512; ++i) {
        bytes += static_cast<char>((i * 37) % 256);
    }
    return QString::fromUtf8(bytes);
}

struct ReadCase {
    const char* name;
    QString text;
    HdlDumpConfValues start;
    HdlDumpConfValues expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class HdlDumpConfReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(HdlDumpConfReadTest, AppliesTheLinesInFileOrder) {
    HdlDumpConfValues values = GetParam().start;
    ApplyHdlDumpConfText(GetParam().text, values);
    EXPECT_EQ(values, GetParam().expected);
}

QString withEnds(const char* text, const char* end) {
    QString result = QString::fromLatin1(text);
    result.replace(QLatin1Char('\n'), QString::fromLatin1(end));
    return result;
}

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
        ReadCase{"NoBlanksAroundEqualsIgnored", "\"enable_aspi\"=\"no\"\n", kFresh, kFresh},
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
                          v.discDatabase = QStringLiteral("D:\\games\\db.txt");
                      })},
        ReadCase{"NetworkPathKeepsItsLeadingPair",
                 "\"disc_database_file\" = \"\\\\\\\\server\\\\share\\\\db\"\n", kFresh,
                 with(kFresh,
                      [](HdlDumpConfValues& v) {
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
                          v.targetKbps.clear();
                          v.discDatabase.clear();
                      })},
        ReadCase{
            "OneMegabyteLine",
            QString(1 << 20, QLatin1Char('=')) + "\n\"target_kbps\" = \"" +
                QString(1 << 20, QLatin1Char('7')) + "\"\n",
            kFresh,
            with(kFresh,
                 [](HdlDumpConfValues& v) { v.targetKbps = QString(1 << 20, QLatin1Char('7')); })},
        ReadCase{"GarbageAroundAGoodLine",
                 garbage() + "\n\"use_compression\" = \"yes\"\n" + garbage(), kFresh,
                 with(kFresh, [](HdlDumpConfValues& v) { v.useCompression = true; })}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(HdlDumpConfWrite, SavedFileIsTheEightLinesExactly) {
    EXPECT_EQ(BuildHdlDumpConfText(kSavedValues, QString()).toStdString(), kSavedFile);
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, QString()).toStdString(),
              "\"auto_throttle\" = \"0\"\n"
              "\"disc_database_file\" = \"\"\n"
              "\"enable_aspi\" = \"yes\"\n"
              "\"last_ip\" = \"192.168.0.10\"\n"
              "\"limit_to_28bit\" = \"yes\"\n"
              "\"partition_naming\" = \"toxicos\"\n"
              "\"target_kbps\" = \"\"\n"
              "\"use_compression\" = \"no\"\n");
}

TEST(HdlDumpConfWrite, SaveThenLoadRestoresEveryValue) {
    const HdlDumpConfValues cases[] = {
        kSavedValues,
        kAllFlipped,
        kFresh,
        with(kFresh,
             [](HdlDumpConfValues& v) {
                 v.discDatabase = QStringLiteral("\\\\server\\share\\odd\\\\name\\");
                 v.targetKbps = QStringLiteral(" 12 ");
             }),
    };
    for (const HdlDumpConfValues& saved : cases) {
        HdlDumpConfValues loaded{.autoThrottle = !saved.autoThrottle,
                                 .discDatabase = QStringLiteral("stale"),
                                 .enableAspi = !saved.enableAspi,
                                 .limit28bit = !saved.limit28bit,
                                 .toxicOs = false,
                                 .targetKbps = QStringLiteral("stale"),
                                 .useCompression = !saved.useCompression};
        ApplyHdlDumpConfText(BuildHdlDumpConfText(saved, QString()), loaded);
        // Line 6 is fixed, so ToxicOS naming always comes back checked.
        HdlDumpConfValues expected = saved;
        expected.toxicOs = true;
        EXPECT_EQ(loaded, expected);
    }
}

TEST(HdlDumpConfWrite, AutoThrottleYesIsSavedAsZero) {
    HdlDumpConfValues values = kAllFlipped;
    ApplyHdlDumpConfText(QStringLiteral("\"auto_throttle\" = \"yes\"\n"), values);
    EXPECT_TRUE(BuildHdlDumpConfText(values, QString())
                    .startsWith(QStringLiteral("\"auto_throttle\" = \"0\"\n")));
}

TEST(HdlDumpConfWrite, OtherLinesOfTheOldFileFollowTheEightInOrder) {
    const QString old = QStringLiteral("# tuned by hand\r\n"
                                       "\"enable_aspi\" = \"yes\"\r\n"
                                       "\"dma\" = \"udma4\"\r\n"
                                       "\"Target_kbps\" = \"1\"\r\n"
                                       "  \"last_ip\"  = \"10.0.0.9\"\r\n"
                                       "\r\n"
                                       "no separator here\r"
                                       "\"target_kbps\"=\"kept: no separator\"");
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, old).toStdString(),
              BuildHdlDumpConfText(kFresh, QString()).toStdString() +
                  "# tuned by hand\n"
                  "\"dma\" = \"udma4\"\n"
                  "\"Target_kbps\" = \"1\"\n"
                  "\n"
                  "no separator here\n"
                  "\"target_kbps\"=\"kept: no separator\"\n");
}

TEST(HdlDumpConfWrite, AFileOfOnlyTheEightKeysComesOutAsTheEightLines) {
    const QString eight = BuildHdlDumpConfText(kFresh, QString());
    const QString crLfOld = withEnds(kSavedFile, "\r\n");
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, crLfOld).toStdString(), eight.toStdString());
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, eight).toStdString(), eight.toStdString());
    const QString withExtra = BuildHdlDumpConfText(kFresh, QStringLiteral("x\n"));
    EXPECT_EQ(BuildHdlDumpConfText(kFresh, withExtra).toStdString(), withExtra.toStdString());
}

struct HomeCase {
    const char* home;
    const char* expected;
};

void PrintTo(const HomeCase& c, std::ostream* os) {
    *os << "HOME=" << c.home;
}

class DefaultPathTest : public ::testing::TestWithParam<HomeCase> {
protected:
    void SetUp() override { saved = qgetenv("HOME"); }
    void TearDown() override { qputenv("HOME", saved); }
    QByteArray saved;
};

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
    QString home = QDir::homePath();
    qputenv("HOME", saved);
    if (!home.endsWith(QLatin1Char('/'))) {
        home += QLatin1Char('/');
    }
    EXPECT_EQ(path.toStdString(), home.toStdString() + ".hdl_dump.conf");
}

TEST(ReadTextFile, ReadsUtf8AndReplacesBadBytes) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hdl_dump.conf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\"target_kbps\" = \"j\xc3\xb6\xff\"\n");
    file.close();
    QString text;
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_EQ(text.toStdString(),
              QStringLiteral("\"target_kbps\" = \"j\u00f6\ufffd\"\n").toStdString());
}

TEST(ReadTextFile, MissingFileOrFolderIsFalse) {
    QTemporaryDir dir;
    QString text = QStringLiteral("untouched");
    EXPECT_FALSE(ReadTextFile(dir.filePath(QStringLiteral("none.conf")), text));
    EXPECT_FALSE(ReadTextFile(dir.path(), text));
    EXPECT_EQ(text.toStdString(), "untouched");
}

} // namespace
