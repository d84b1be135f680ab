/*
 * Checks the INI reader and writer at the level of bytes: which value a read finds in well-formed,
 * odd and binary files, and what a write leaves in the file. Each test works in its own temporary
 * directory, places the starting bytes directly, calls the function and compares the whole file
 * afterwards. Reads accept several line endings, while writes are expected to produce CR LF and to
 * keep the lines they don't concern. The later tests make writes fail and require the earlier
 * contents to remain.
 */
#include "shell/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/CaseName.h"
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Holds the bytes 0 to 255 in order, so it includes a zero byte, both line end characters,
// brackets, the semicolon and the equals sign.
QByteArray everyByteValue() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

// The directory is removed with the fixture object, so tests share no files. path() just joins
// names and creates nothing.
class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name = QStringLiteral("config.cfg")) const {
        return dir.filePath(name);
    }
    QTemporaryDir dir;
};

struct IniReadCase {
    const char* name;
    QByteArray file;
    QString key;
    QString expected;
    bool cut = false; // the stored value was longer than a read hands back
};

class IniReadTest : public IniFileTest, public ::testing::WithParamInterface<IniReadCase> {};

TEST_P(IniReadTest, FindsTheValueAsTheWindowsServiceWould) {
    const IniReadCase& c = GetParam();
    writeBytes(path(), c.file);
    // Starts as the opposite of the expected flag, so the check passes only if the read sets it in
    // both cases, cut or not.
    bool cut = !c.cut;
    EXPECT_EQ(ReadIniValue(QStringLiteral("hdl_dump"), c.key, path(), &cut).toStdString(),
              c.expected.toStdString());
    EXPECT_EQ(cut, c.cut);
}

const QString kIp = QStringLiteral("IP");

// A value is cut at 254 characters and the flag tells so: 254 come back whole and unflagged, 255
// and 300 come back as 254 with the flag set. CR, LF and CR LF each end a line, even mixed in one
// file. Blanks around a value are dropped unless a matching pair of quotes holds them. A key must
// match as a whole, so IPX and XIP don't count as IP, and the first of two equal keys wins.
INSTANTIATE_TEST_SUITE_P(
    Files, IniReadTest,
    ::testing::Values(
        IniReadCase{"CrLf", "[hdl_dump]\r\nIP=1.2.3.4\r\n", kIp, "1.2.3.4"},
        IniReadCase{"Lf", "[hdl_dump]\nIP=1.2.3.4\n", kIp, "1.2.3.4"},
        IniReadCase{"NoFinalLineEnd", "[hdl_dump]\r\nIP=1.2.3.4", kIp, "1.2.3.4"},
        IniReadCase{"CrOnly", "[hdl_dump]\rA=1\rIP=1.2.3.4\rB=2\r", kIp, "1.2.3.4"},
        IniReadCase{"MixedEnds", "[hdl_dump]\rA=1\nIP=9\r\nB=2", kIp, "9"},
        IniReadCase{"ByteOrderMarkBeforeSection", "\xEF\xBB\xBF[hdl_dump]\r\nIP=3\r\n", kIp, "3"},
        IniReadCase{"NamesIgnoreCase", "[HDL_Dump]\r\nip=5\r\n", kIp, "5"},
        IniReadCase{"BlanksAroundEqualsIgnored", "[hdl_dump]\r\n  IP \t=  a b \t\r\n", kIp, "a b"},
        IniReadCase{"BlanksInsideSectionBrackets", "[ hdl_dump ]\r\nIP=6\r\n", kIp, "6"},
        IniReadCase{"MatchingQuotesRemoved", "[hdl_dump]\r\nIP=\" a b \"\r\n", kIp, " a b "},
        IniReadCase{"LoneQuoteKept", "[hdl_dump]\r\nIP=\"abc\r\n", kIp, "\"abc"},
        IniReadCase{"EqualsInsideValue", "[hdl_dump]\r\nIP=a=b\r\n", kIp, "a=b"},
        IniReadCase{"EmptyValue", "[hdl_dump]\r\nIP=\r\n", kIp, ""},
        IniReadCase{"MissingKey", "[hdl_dump]\r\nIPX=1\r\nXIP=2\r\n", kIp, ""},
        IniReadCase{"MissingSection", "[other]\r\nIP=1\r\n", kIp, ""},
        IniReadCase{"KeyOfAnotherSection", "[hdl_dump]\r\nA=1\r\n[other]\r\nIP=2\r\n", kIp, ""},
        IniReadCase{"KeyBeforeAnySection", "IP=1\r\n[hdl_dump]\r\nA=2\r\n", kIp, ""},
        IniReadCase{"OtherSectionFirst", "; top\r\n[other]\r\nIP=1\r\n\r\n[hdl_dump]\r\nIP=2\r\n", kIp,
                 "2"},
        IniReadCase{"CommentedOutKey", "[hdl_dump]\r\n;IP=1\r\nIP=2\r\n", kIp, "2"},
        IniReadCase{"FirstOfRepeatedKeysWins", "[hdl_dump]\r\nIP=1\r\nIP=2\r\n", kIp, "1"},
        IniReadCase{"Utf8Value", "[hdl_dump]\r\nDefaultISO=/home/j\xc3\xb6rg/ISO/\r\n", "DefaultISO",
                 QStringLiteral("/home/j\u00f6rg/ISO/")},
        IniReadCase{"CutTo254", "[hdl_dump]\r\nIP=" + QByteArray(300, 'x') + "\r\n", kIp,
                 QString(254, QLatin1Char('x')), true},
        IniReadCase{"OneOver254", "[hdl_dump]\r\nIP=" + QByteArray(255, 'x') + "\r\n", kIp,
                 QString(254, QLatin1Char('x')), true},
        IniReadCase{"Exactly254Kept", "[hdl_dump]\r\nIP=" + QByteArray(254, 'y') + "\r\n", kIp,
                 QString(254, QLatin1Char('y'))},
        IniReadCase{"OneMegabyteValue", "[hdl_dump]\r\nIP=" + QByteArray(1 << 20, 'z'), kIp,
                 QString(254, QLatin1Char('z')), true},
        IniReadCase{"OneMegabyteGarbageLine",
                 QByteArray(1 << 20, '\x9c') + "\r\n[hdl_dump]\r\nIP=7\r\n", kIp, "7"},
        IniReadCase{"BinaryGarbage",
                 everyByteValue() + everyByteValue() + "\n[hdl_dump]\nIP=8\n" + everyByteValue(),
                 kIp, "8"}),
    CaseName());

// The second read names the directory itself as the file; that must give an empty text just like a
// file that isn't there.
TEST_F(IniFileTest, MissingFileOrFolderReadsEmpty) {
    EXPECT_EQ(ReadIniValue(QStringLiteral("hdl_dump"), kIp, path()).toStdString(), "");
    EXPECT_EQ(ReadIniValue(QStringLiteral("hdl_dump"), kIp, dir.path()).toStdString(), "");
}

TEST_F(IniFileTest, NewFileIsTheSectionAndTheKeyInCrLf) {
    ASSERT_TRUE(WriteIniValue(QStringLiteral("hdl_dump"), kIp, QStringLiteral("10.0.0.2"), path()));
    EXPECT_EQ(readBytes(path()), std::string("[hdl_dump]\r\nIP=10.0.0.2\r\n"));
}

// The key is matched without regard to case or blanks, but the line is rewritten in the caller's
// spelling: "  ip = old " becomes "IP=new". The IP of the section before it must stay, as must
// comments and blank lines.
TEST_F(IniFileTest, ReplacingAValueKeepsEveryOtherLine) {
    const QByteArray before = "; written by hand\r\n"
                              "[other]\r\n"
                              "IP=9.9.9.9\r\n"
                              "\r\n"
                              "[hdl_dump]\r\n"
                              "xpos=1500\r\n"
                              "  ip = old \r\n"
                              "; keep me\r\n"
                              "ypos=900\r\n"
                              "\r\n"
                              "[last]\r\n"
                              "k=v\r\n";
    writeBytes(path(), before);
    ASSERT_TRUE(WriteIniValue(QStringLiteral("hdl_dump"), kIp, QStringLiteral("new"), path()));
    // The expected text is made from the old one by changing that single line, so any other
    // altered byte makes the comparison fail.
    QByteArray expected = before;
    expected.replace("  ip = old \r\n", "IP=new\r\n");
    EXPECT_EQ(readBytes(path()), expected.toStdString());
}

// The new line goes after the last line with content, so the blank line still separates the two
// sections.
TEST_F(IniFileTest, NewKeyGoesAtTheEndOfItsSectionBeforeTheBlankLines) {
    writeBytes(path(), "[hdl_dump]\r\nxpos=1\r\n\r\n[other]\r\nk=v\r\n");
    ASSERT_TRUE(WriteIniValue(QStringLiteral("hdl_dump"), kIp, QStringLiteral("2"), path()));
    EXPECT_EQ(readBytes(path()),
              std::string("[hdl_dump]\r\nxpos=1\r\nIP=2\r\n\r\n[other]\r\nk=v\r\n"));
}

// The old file has no final line end. One must be added first, or the new header would run on as
// part of the value: "k=v[hdl_dump]".
TEST_F(IniFileTest, MissingSectionIsAppended) {
    writeBytes(path(), "[other]\r\nk=v");
    ASSERT_TRUE(WriteIniValue(QStringLiteral("hdl_dump"), kIp, QStringLiteral("2"), path()));
    EXPECT_EQ(readBytes(path()), std::string("[other]\r\nk=v\r\n[hdl_dump]\r\nIP=2\r\n"));
}

// A write converts the line ends of the whole file, not just of the line it adds; the text of the
// old lines stays the same.
TEST_F(IniFileTest, LfFileIsRewrittenWithCrLfKeepingItsLines) {
    writeBytes(path(), "[hdl_dump]\nxpos=1\n;note\n");
    ASSERT_TRUE(WriteIniValue(QStringLiteral("hdl_dump"), QStringLiteral("ypos"),
                              QStringLiteral("2"), path()));
    EXPECT_EQ(readBytes(path()), std::string("[hdl_dump]\r\nxpos=1\r\n;note\r\nypos=2\r\n"));
}

// Each CR and each LF becomes one blank, so the CR LF after "a" leaves two. Otherwise the value
// could open a section of its own and plant a key there, which the last read rules out.
TEST_F(IniFileTest, LineBreaksInAValueNeverBecomeLines) {
    ASSERT_TRUE(WriteIniValue(QStringLiteral("hdl_dump"), kIp,
                              QStringLiteral("a\r\n[evil]\nIP=1\rb"), path()));
    EXPECT_EQ(readBytes(path()), std::string("[hdl_dump]\r\nIP=a  [evil] IP=1 b\r\n"));
    EXPECT_EQ(ReadIniValue(QStringLiteral("evil"), kIp, path()).toStdString(), "");
}

// The values are written over each other in one file. They include an empty one, one with an
// equals sign and a semicolon, and one of 254 characters, the longest that a read returns whole.
TEST_F(IniFileTest, ValuesReadBackAsWritten) {
    const QString values[] = {QString(),
                              QStringLiteral("0"),
                              QStringLiteral("with blanks inside"),
                              QStringLiteral("/home/j\u00f6rg/ISO/"),
                              QStringLiteral("a=b;c"),
                              QString(254, QLatin1Char('v'))};
    for (const QString& value : values) {
        ASSERT_TRUE(WriteIniValue(QStringLiteral("hdl_dump"), kIp, value, path()));
        EXPECT_EQ(ReadIniValue(QStringLiteral("hdl_dump"), kIp, path()).toStdString(),
                  value.toStdString());
    }
    // Each value replaced the last one instead of piling up.
    EXPECT_EQ(QByteArray::fromStdString(readBytes(path())).count("IP="), 1);
}

// The entries contain both a key that differs from the stored one in case and a key given twice. B
// takes the place of b, a is added and later changed to 3 where it stands, and c is added with an
// empty value. The header keeps its own spelling, HDL_DUMP.
TEST_F(IniFileTest, SeveralValuesInOneWriteEqualSuccessiveWrites) {
    const QByteArray start = "[HDL_DUMP]\r\nb=old\r\n\r\n[x]\r\ny=1\r\n";
    writeBytes(path(QStringLiteral("one.cfg")), start);
    writeBytes(path(QStringLiteral("many.cfg")), start);
    const QList<std::pair<QString, QString>> entries = {{QStringLiteral("a"), QStringLiteral("1")},
                                                        {QStringLiteral("B"), QStringLiteral("2")},
                                                        {QStringLiteral("c"), QString()},
                                                        {QStringLiteral("a"), QStringLiteral("3")}};
    ASSERT_TRUE(
        WriteIniValues(QStringLiteral("hdl_dump"), entries, path(QStringLiteral("one.cfg"))));
    for (const auto& [key, value] : entries) {
        ASSERT_TRUE(WriteIniValue(QStringLiteral("hdl_dump"), key, value,
                                  path(QStringLiteral("many.cfg"))));
    }
    // The literal fixes the result itself; the comparison after it fixes that writing in one go
    // and writing one by one agree.
    EXPECT_EQ(readBytes(path(QStringLiteral("one.cfg"))),
              std::string("[HDL_DUMP]\r\nB=2\r\na=3\r\nc=\r\n\r\n[x]\r\ny=1\r\n"));
    EXPECT_EQ(readBytes(path(QStringLiteral("one.cfg"))),
              readBytes(path(QStringLiteral("many.cfg"))));
}

// The parent of the target is a regular file, so no folder can be made there. The write must
// report failure, a read must give an empty text, and the file in the way must keep its bytes.
TEST_F(IniFileTest, WriteBelowARegularFileFailsWithoutHarm) {
    writeBytes(path(QStringLiteral("plain")), "not a folder");
    const QString impossible = path(QStringLiteral("plain/config.cfg"));
    EXPECT_FALSE(WriteIniValue(QStringLiteral("hdl_dump"), kIp, QStringLiteral("1"), impossible));
    EXPECT_EQ(ReadIniValue(QStringLiteral("hdl_dump"), kIp, impossible).toStdString(), "");
    EXPECT_EQ(readBytes(path(QStringLiteral("plain"))), std::string("not a folder"));
}

TEST_F(IniFileTest, FolderInPlaceOfTheFileIsLeftAlone) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("config.cfg")));
    EXPECT_FALSE(WriteIniValue(QStringLiteral("hdl_dump"), kIp, QStringLiteral("1"), path()));
    EXPECT_TRUE(QFileInfo(path()).isDir());
}

TEST_F(IniFileTest, ReadOnlyFolderKeepsTheOldFileIntact) {
    // Permission bits don't hold root back, so the write would succeed and the test would fail for
    // no good reason.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const QByteArray before = "[hdl_dump]\r\nIP=1\r\n";
    writeBytes(path(), before);
    // Read and execute without write: the file can still be opened and the folder listed, but
    // nothing can be created, renamed or removed in it.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool written =
        WriteIniValue(QStringLiteral("hdl_dump"), kIp, QStringLiteral("2"), path());
    // Write permission comes back before the result is checked, so that the temporary directory
    // can be deleted whatever the outcome.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(path()), before.toStdString());
    // The listing must name config.cfg alone, so an attempt that failed may not leave a second
    // file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char('|')).toStdString(),
              "config.cfg");
}

TEST_F(IniFileTest, AtomicWriteReplacesTheFileAndLeavesNoTemporaryBehind) {
    writeBytes(path(), "old");
    ASSERT_TRUE(WriteFileAtomically(path(), "new contents"));
    EXPECT_EQ(readBytes(path()), std::string("new contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char('|')).toStdString(),
              "config.cfg");
}

// A write that runs out of room half-way (here: the process's file size limit, which holds for
// root too) must leave the earlier file whole, never truncated or half-replaced.
TEST_F(IniFileTest, FailedAtomicWriteLeavesTheOldFileExactlyAsItWas) {
    const QByteArray before = "[hdl_dump]\r\nIP=1\r\n";
    writeBytes(path(), before);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards without special rights.
    rlimit tight = saved;
    tight.rlim_cur = 4096;
    // Going over the limit raises SIGXFSZ, which ends the process by default. While it is ignored,
    // the write call fails with an error instead, so this must be in place before the limit drops.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // 256 * 1024 is 262144 bytes against a limit of 4096, so the write is bound to fail part of
    // the way through.
    const bool written = WriteFileAtomically(path(), QByteArray(256 * 1024, 'x'));
    // The limit applies to the whole process, the test program's own output files included. It is
    // lifted before the signal handler returns and before the checks below can report anything.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readBytes(path()), before.toStdString());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).join(QLatin1Char('|')).toStdString(),
              "config.cfg");
}

} // namespace

namespace {
// Found by the fuzzer: a value or section that begins with U+FEFF lost it on the way back, and a
// second write of such a section appended a duplicate.
TEST_F(IniFileTest, TextStartingWithAByteOrderMarkComesBackWhole) {
    // In UTF-8 this character is the bytes EF BB BF, the same as the mark that the reader skips in
    // front of a section at the start of a file.
    const QString value = QChar(0xFEFF) + QStringLiteral("/home/me/iso/");
    const QString section = QChar(0xFEFF) + QStringLiteral("odd");
    // This write makes hdl_dump the first section, so the oddly named one is added further down
    // and its leading character stands inside the file, not at its start.
    ASSERT_TRUE(
        WriteIniValue(QStringLiteral("hdl_dump"), QStringLiteral("DefaultISO"), value, path()));
    EXPECT_EQ(ReadIniValue(QStringLiteral("hdl_dump"), QStringLiteral("DefaultISO"), path()),
              value);
    ASSERT_TRUE(WriteIniValue(section, QStringLiteral("k"), QStringLiteral("v"), path()));
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes after the first write are kept, and the second write of the same section, key and
    // value must change none of them. The file is closed in between and opened again by its path,
    // so the second read sees what is there by then.
    const QByteArray once = file.readAll();
    file.close();
    ASSERT_TRUE(WriteIniValue(section, QStringLiteral("k"), QStringLiteral("v"), path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), once);
}
} // namespace
