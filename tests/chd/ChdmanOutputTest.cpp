// chdman's words, read: the kind and size of a CHD from "info", its progress records and the
// line that says why it failed. Literal output of chdman 0.251.
#include "chd/ChdmanOutput.h"

#include <gtest/gtest.h>

namespace {

// A CD-form CHD: 2,048 units of 2,448 bytes, or 256 hunks of 19,584, both make the logical size of
// 5,013,504 bytes. The CHT2 metadata tag is what tells the CD form apart; sizes come with grouping
// commas.
const char kCdInfo[] =
    "chdman - MAME Compressed Hunks of Data (CHD) manager 0.251 (unknown)\n"
    "Input file:   g.chd\n"
    "File Version: 5\n"
    "Logical size: 5,013,504 bytes\n"
    "Hunk Size:    19,584 bytes\n"
    "Total Hunks:  256\n"
    "Unit Size:    2,448 bytes\n"
    "Total Units:  2,048\n"
    "Compression:  cdlz (CD LZMA), cdzl (CD Deflate), cdfl (CD FLAC)\n"
    "CHD size:     558 bytes\n"
    "Ratio:        0.0%\n"
    "SHA1:         3229a523d3bcd970bbce3322f6b58f191cdaf685\n"
    "Data SHA1:    5546afc19c853ed699d767b30f640e3ed08f23de\n"
    "Metadata:     Tag='CHT2'  Index=0  Length=87 bytes\n"
    "              TRACK:1 TYPE:MODE1 SUBTYPE:NONE FRAMES:2048 PREGAP:0 PGTYPE:\n";

// There is no metadata line here, so nothing marks it as a CD and the CHD counts as raw.
const char kRawInfo[] =
    "chdman - MAME Compressed Hunks of Data (CHD) manager 0.251 (unknown)\n"
    "Input file:   r.chd\n"
    "File Version: 5\n"
    "Logical size: 4,194,304 bytes\n"
    "Hunk Size:    4,096 bytes\n"
    "Compression:  lzma (LZMA), zlib (Deflate), huff (Huffman), flac (FLAC)\n"
    "Ratio:        0.0%\n";

// One text and what ParseChdInfo must make of it. The name becomes part of the test's name, so it
// has to be unique and made of letters and digits.
struct InfoCase {
    const char* name;
    const char* text;
    bool read;
    bool cdForm;
    qint64 bytes;
};

class ChdInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(ChdInfoTest, KindAndSize) {
    const chd::ChdInfo info = chd::ParseChdInfo(QString::fromUtf8(GetParam().text));
    EXPECT_EQ(info.read, GetParam().read);
    EXPECT_EQ(info.cdForm, GetParam().cdForm);
    EXPECT_EQ(info.logicalBytes, GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChdInfoTest,
    ::testing::Values(
        InfoCase{"CdForm", kCdInfo, true, true, 5013504},
        InfoCase{"Raw", kRawInfo, true, false, 4194304},
        // A 3 GiB image: more than 32 bits.
        InfoCase{"LargeDotGrouped",
                 "File Version: 5\nLogical size: 3.221.225.472 bytes\n"
                 "Metadata:     Tag='CHTR'  Index=0  Length=60 bytes\n",
                 true, true, 3221225472LL},
        InfoCase{"OldCdTag", "File Version: 4\nLogical size: 1000 bytes\nMetadata: Tag='CHCD'\n",
                 true, true, 1000},
        // A DVD holds its 2048-byte sectors as they are: extractraw gives the ISO.
        InfoCase{"DvdIsRaw", "File Version: 5\nLogical size: 2048 bytes\nMetadata: Tag='DVD '\n",
                 true, false, 2048},
        InfoCase{"NotAChd",
                 "chdman - MAME Compressed Hunks of Data (CHD) manager 0.251 (unknown)\n"
                 "Error opening CHD file (bad.chd): Input/output error\nFatal error occurred: 1\n",
                 false, false, 0},
        InfoCase{"Nothing", "", false, false, 0},
        // Lines ended CR LF.
        InfoCase{"CrLf", "File Version: 5\r\nLogical size: 10 bytes\r\n", true, false, 10}),
    [](const ::testing::TestParamInfo<InfoCase>& info) { return std::string(info.param.name); });

struct PercentCase {
    const char* name;
    const char* text;
    double percent; // < 0: none
};

class ChdPercentTest : public ::testing::TestWithParam<PercentCase> {};

// The optional keeps a genuine 0.0 apart from text with no record, which the table writes as a
// negative percent.
TEST_P(ChdPercentTest, LastWholeRecord) {
    const std::optional<double> percent = chd::LastPercent(QString::fromUtf8(GetParam().text));
    if (GetParam().percent < 0) {
        EXPECT_FALSE(percent.has_value());
    } else {
        // ASSERT, because reading an empty optional in the next line would be undefined.
        ASSERT_TRUE(percent.has_value());
        EXPECT_DOUBLE_EQ(*percent, GetParam().percent);
    }
}

// These progress records end in a carriage return, so one read can hold several. In CutRecord the
// tail "Extracting, 6" has no percent sign yet and is passed over, leaving 53.3; in Done the
// closing line carries no number, so 99.9 stays and is not rounded up to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChdPercentTest,
    ::testing::Values(
        PercentCase{"First", "Extracting, 0.0% complete... \r", 0.0},
        PercentCase{"Several",
                    "Extracting, 0.0% complete... \rExtracting, 10.7% complete... \r"
                    "Extracting, 21.3% complete... \r",
                    21.3},
        // The next record is cut between two reads: the last whole one counts.
        PercentCase{"CutRecord", "Extracting, 53.3% complete... \rExtracting, 6", 53.3},
        PercentCase{"BannerOnly",
                    "chdman - MAME Compressed Hunks of Data (CHD) manager 0.251 (unknown)\n", -1},
        PercentCase{"Done", "Extracting, 99.9% complete... \rExtraction complete    \n", 99.9}),
    [](const ::testing::TestParamInfo<PercentCase>& info) { return std::string(info.param.name); });

// An empty line stands for output that gives no reason.
struct FailureCase {
    const char* name;
    const char* text;
    const char* line;
};

class ChdFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ChdFailureTest, ItsLine) {
    EXPECT_EQ(chd::FailureLine(QString::fromUtf8(GetParam().text)),
              QString::fromUtf8(GetParam().line));
}

// A line starting with Error is preferred: in ErrorBeforeAdvice it is taken although the --force
// hint and the fatal error line come after it. Without one, as in NoErrorWord, what is left beside
// the Output TOC line and the progress record is the reason. CutShort needs the carriage return
// treated as a line end too, since the error follows a progress record with no line feed between
// them.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChdFailureTest,
    ::testing::Values(
        FailureCase{"Unreadable",
                    "chdman - MAME Compressed Hunks of Data (CHD) manager 0.251 (unknown)\n"
                    "Error opening CHD file (bad.chd): Input/output error\n"
                    "Fatal error occurred: 1\n",
                    "Error opening CHD file (bad.chd): Input/output error"},
        FailureCase{"ErrorBeforeAdvice",
                    "chdman - MAME Compressed Hunks of Data (CHD) manager 0.251 (unknown)\n"
                    "Error: file already exists (b.cue)\n"
                    "Use --force (or -f) to force overwriting\nFatal error occurred: 1\n",
                    "Error: file already exists (b.cue)"},
        FailureCase{"CutShort",
                    "Output File:  y.iso\nInput CHD:    r.chd\nExtracting, 12.0% complete... \r"
                    "Error writing file: No space left on device\r\n",
                    "Error writing file: No space left on device"},
        FailureCase{"NoErrorWord", "Output TOC:   x.cue\nSomething went wrong\nExtracting, 2.0% "
                                   "complete... \r",
                    "Something went wrong"},
        FailureCase{"Silent", "chdman - MAME Compressed Hunks of Data (CHD) manager 0.251\n", ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
