// Unpacking CHDs with the real chdman: CD-form and raw CHDs give the ISO's bytes back, an image
// unpacked already is reused, Cancel and failures leave nothing behind, a missing chdman is
// named, and the unpack folder loses only this program's own folders.
#include "chd/ChdUnpack.h"
#include "chd/UnpackedImages.h"
#include "support/ChdImages.h"
#include "support/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

using chd::UnpackResult;

class ChdUnpackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = qgetenv("PATH");
        folder = dir.filePath(QStringLiteral("unpacked"));
    }
    void TearDown() override {
        // HidePrograms changes the environment of the whole process, so without this the tests run
        // later would find no chdman either.
        qputenv("PATH", path);
        EXPECT_EQ(test_support::LiveChildren(), 0) << "chdman outlived its unpack";
    }
    // A CHD of a small PS2 disc; the test is skipped where chdman is missing.
    QString Chd(const QString& name, int sizeKb = 4096, bool cdForm = true) {
        const QString chdPath = dir.filePath(name);
        // The ISO goes directly into dir under the CHD's base name: lib/Game One.chd is made from
        // a Game One.iso beside lib, not inside it.
        const QString iso = dir.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".iso"));
        EXPECT_TRUE(test_support::MakeChd(chdPath, iso, QStringLiteral("SLUS_200.01"),
                                          QStringLiteral("MY GAME"), sizeKb, cdForm));
        return chdPath;
    }
    static QByteArray Bytes(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Hidden entries count too, so a dot-named leftover would be seen. The names come sorted,
    // ignoring case, which is QDir's default; a folder that does not exist gives an empty list.
    QStringList Left() const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    void HoldChdman() {
        ASSERT_FALSE(test_support::HoldChdmanAfterUnpack(dir.filePath(QStringLiteral("held")))
                         .isEmpty());
    }
    // PATH is pointed at an empty folder, not unset, because a program lookup may fall back to a
    // default path when the variable is missing.
    void HidePrograms() {
        const QString empty = dir.filePath(QStringLiteral("no-programs"));
        QDir().mkpath(empty);
        qputenv("PATH", empty.toUtf8());
    }

    QTemporaryDir dir;
    QByteArray path;
    QString folder;
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave just the helper. It belongs ahead of Chd(), which needs chdman to build the image.
#define SKIP_WITHOUT_CHDMAN()                                                                     \
    if (const QString reason = test_support::ChdmanMissingReason(); !reason.isEmpty()) {          \
        GTEST_SKIP() << reason.toStdString();                                                     \
    }

TEST_F(ChdUnpackTest, CdFormGivesCueAndTheIsoBytes) {
    SKIP_WITHOUT_CHDMAN();
    const QString chdPath = Chd(QStringLiteral("lib/Game One.chd"));
    chd::ChdUnpack unpack;
    QList<double> progress;
    QObject::connect(&unpack, &chd::ChdUnpack::Progress, [&](double p) { progress << p; });
    const UnpackResult result = unpack.Run(chdPath, folder);
    ASSERT_EQ(result.end, UnpackResult::End::Unpacked) << result.line.toStdString();
    EXPECT_EQ(QFileInfo(result.image).suffix(), QStringLiteral("cue"));
    EXPECT_TRUE(result.image.startsWith(folder + QLatin1Char('/')));
    EXPECT_EQ(chd::UnpackedImage(chdPath, folder), result.image);
    const QString bin = QFileInfo(result.image).dir().filePath(QStringLiteral("image.bin"));
    // 4096 KB are 2048 sectors of 2048 bytes; the bin has to hold just these, with no sector
    // headers or subchannel bytes between them.
    EXPECT_EQ(Bytes(bin), Bytes(dir.filePath(QStringLiteral("Game One.iso"))));
    EXPECT_TRUE(Bytes(result.image).contains("FILE \"image.bin\" BINARY"));
    // The room asked for follows the CHD's logical size: 2048 sectors at 2448 bytes make 5,013,504
    // bytes, more than the 4,194,304 that the bin holds in the end.
    EXPECT_EQ(result.neededBytes, 2048 * 2448);
    // Busy first, then what chdman printed.
    ASSERT_FALSE(progress.isEmpty());
    // -1 means busy with no percentage yet, which is why the tests below wait for p >= 0 before
    // they act.
    EXPECT_EQ(progress.first(), -1);
    EXPECT_EQ(Left().size(), 1) << "one folder, nothing half-made beside it";

    chd::RemoveUnpacked(chdPath, folder);
    EXPECT_TRUE(Left().isEmpty());
    EXPECT_TRUE(chd::UnpackedImage(chdPath, folder).isEmpty());
}

// The raw form gives a single image.iso and no cue. The file name is fixed and does not follow the
// CHD's name.
TEST_F(ChdUnpackTest, RawGivesTheIso) {
    SKIP_WITHOUT_CHDMAN();
    const QString chdPath = Chd(QStringLiteral("raw.chd"), 4096, false);
    chd::ChdUnpack unpack;
    const UnpackResult result = unpack.Run(chdPath, folder);
    ASSERT_EQ(result.end, UnpackResult::End::Unpacked) << result.line.toStdString();
    EXPECT_EQ(QFileInfo(result.image).fileName(), QStringLiteral("image.iso"));
    EXPECT_EQ(Bytes(result.image), Bytes(dir.filePath(QStringLiteral("raw.iso"))));
}

TEST_F(ChdUnpackTest, AnUnpackedImageIsReusedUntilTheChdChanges) {
    SKIP_WITHOUT_CHDMAN();
    const QString chdPath = Chd(QStringLiteral("g.chd"));
    chd::ChdUnpack unpack;
    const QString first = unpack.Run(chdPath, folder).image;
    // Without this check two empty paths would pass as the same image below.
    ASSERT_FALSE(first.isEmpty());
    // Without chdman on PATH the image at hand still serves.
    HidePrograms();
    // Run has to look for a finished image before it looks for chdman, or this would end as
    // ChdmanMissing.
    const UnpackResult again = unpack.Run(chdPath, folder);
    EXPECT_EQ(again.end, UnpackResult::End::Unpacked);
    EXPECT_EQ(again.image, first);
    // Another CHD under the same name is not the one that was unpacked.
    QFile(chdPath).remove();
    // The path stays the same while the content differs, so an unpacked image cannot be matched by
    // path alone.
    QFile other(chdPath);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("MComprHD another one");
    other.close();
    EXPECT_TRUE(chd::UnpackedImage(chdPath, folder).isEmpty());
}

TEST_F(ChdUnpackTest, CancelDuringTheUnpackLeavesNothing) {
    SKIP_WITHOUT_CHDMAN();
    // chdman prints its first progress record as it begins; it is held afterwards, so Cancel
    // certainly comes while it runs.
    const QString chdPath = Chd(QStringLiteral("big.chd"), 65536);
    HoldChdman();
    chd::ChdUnpack unpack;
    QObject::connect(&unpack, &chd::ChdUnpack::Progress, [&](double p) {
        // The first signal carries -1; a real percentage shows that chdman is at work. Cancel is
        // called from inside Run, which is still waiting further up the stack.
        if (p >= 0) {
            unpack.Cancel();
        }
    });
    const UnpackResult result = unpack.Run(chdPath, folder);
    EXPECT_EQ(result.end, UnpackResult::End::Canceled);
    EXPECT_TRUE(result.image.isEmpty());
    EXPECT_TRUE(Left().isEmpty()) << Left().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ChdUnpackTest, AbortAtExitEndsChdmanAndRemovesItsFiles) {
    SKIP_WITHOUT_CHDMAN();
    const QString chdPath = Chd(QStringLiteral("big.chd"), 65536);
    HoldChdman();
    chd::ChdUnpack unpack;
    UnpackResult ended;
    // The result is taken from the Ended signal here, as Run's return value is dropped: listeners
    // must hear of an abort too.
    QObject::connect(&unpack, &chd::ChdUnpack::Ended, [&](const UnpackResult& r) { ended = r; });
    QObject::connect(&unpack, &chd::ChdUnpack::Progress, [&](double p) {
        if (p >= 0) {
            unpack.Abort();
            // Returned only once chdman is gone and so are its files.
            EXPECT_FALSE(unpack.Running());
            EXPECT_TRUE(Left().isEmpty());
        }
    });
    unpack.Run(chdPath, folder);
    EXPECT_EQ(ended.end, UnpackResult::End::Canceled);
}

// The program quits while it waits for an unpack (its last window closed): the wait ends, and
// chdman and what it wrote go with it.
TEST_F(ChdUnpackTest, QuitDuringTheWaitEndsChdmanAndRemovesItsFiles) {
    SKIP_WITHOUT_CHDMAN();
    const QString chdPath = Chd(QStringLiteral("big.chd"), 65536);
    HoldChdman();
    chd::ChdUnpack unpack;
    QObject::connect(&unpack, &chd::ChdUnpack::Progress, [](double p) {
        if (p >= 0) {
            QCoreApplication::quit();
        }
    });
    UnpackResult result;
    bool returned = false;
    // Run has to start inside exec(), because quit() has no effect before exec() has been entered.
    // The zero timer fires once the loop turns.
    QTimer::singleShot(0, [&] {
        result = unpack.Run(chdPath, folder);
        returned = true;
    });
    QCoreApplication::exec();
    ASSERT_TRUE(returned);
    EXPECT_EQ(result.end, UnpackResult::End::Canceled);
    EXPECT_FALSE(unpack.Running());
    EXPECT_TRUE(Left().isEmpty()) << Left().join(QLatin1Char(' ')).toStdString();
}

TEST_F(ChdUnpackTest, ChdmanCannotReadItItsLineIsKept) {
    SKIP_WITHOUT_CHDMAN();
    const QString bad = dir.filePath(QStringLiteral("bad.chd"));
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no CHD at all");
    file.close();
    chd::ChdUnpack unpack;
    const UnpackResult result = unpack.Run(bad, folder);
    EXPECT_EQ(result.end, UnpackResult::End::Failed);
    // Just the one line is kept, with the path as it was given to Run; the banner and the closing
    // fatal error line are left out.
    EXPECT_EQ(result.line, QStringLiteral("Error opening CHD file (") + bad +
                               QStringLiteral("): Input/output error"));
    EXPECT_TRUE(Left().isEmpty());
}

TEST_F(ChdUnpackTest, MissingChdmanIsNamed) {
    // No skip is needed, as chdman is hidden in any case. any.chd does not exist either, so the
    // missing program has to be reported ahead of the missing file.
    HidePrograms();
    chd::ChdUnpack unpack;
    const UnpackResult result = unpack.Run(dir.filePath(QStringLiteral("any.chd")), folder);
    EXPECT_EQ(result.end, UnpackResult::End::ChdmanMissing);
    EXPECT_EQ(result.line,
              QStringLiteral("Install the Debian package mame-tools to install CHD images."));
}

TEST_F(ChdUnpackTest, ExitRemovesWhatThisRunUnpacked) {
    SKIP_WITHOUT_CHDMAN();
    const QString chdPath = Chd(QStringLiteral("g.chd"));
    chd::ChdUnpack unpack;
    ASSERT_TRUE(unpack.Run(chdPath, folder).ok());
    chd::RemoveUnpackedOfThisRun();
    EXPECT_TRUE(Left().isEmpty());
}

// Sets a folder's modification time to this many hours ago.
void Age(const QString& path, int hours) {
    const time_t then = time(nullptr) - static_cast<time_t>(hours) * 3600;
    const struct timeval times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

// The limit lies between 23 and 25 hours. Two of the five folders go: the finished one and the
// .part, both 25 hours old with hex digits after chd-. The 23-hour one is too young, and the other
// two stay although they are old, because their names do not match, chd-notours despite its
// prefix.
TEST_F(ChdUnpackTest, LeftoversOlderThanADayGoOthersStay) {
    const QDir unpacked(folder);
    for (const char* name : {"chd-0123456789abcdef0123", "chd-0123456789abcdef0124.part",
                             "chd-0123456789abcdef0125", "my own things", "chd-notours"}) {
        ASSERT_TRUE(QDir().mkpath(unpacked.filePath(QLatin1String(name))));
        QFile file(unpacked.filePath(QLatin1String(name) + QStringLiteral("/image.iso")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Aged in a second pass, since creating image.iso in a folder sets that folder's modification
    // time to now.
    for (const char* name : {"chd-0123456789abcdef0123", "chd-0123456789abcdef0124.part",
                             "my own things", "chd-notours"}) {
        Age(unpacked.filePath(QLatin1String(name)), 25);
    }
    Age(unpacked.filePath(QStringLiteral("chd-0123456789abcdef0125")), 23);
    chd::RemoveOldUnpacked(folder);
    EXPECT_EQ(Left(), (QStringList{QStringLiteral("chd-0123456789abcdef0125"),
                                   QStringLiteral("chd-notours"),
                                   QStringLiteral("my own things")}));
}

TEST(UnpackFolderTest, ChosenElseTheCacheFolder) {
    const QByteArray cache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/tmp/cache-of-test");
    EXPECT_EQ(chd::UnpackFolder(QString()), QStringLiteral("/tmp/cache-of-test/ps2deck/unpacked"));
    // A chosen folder wins over the cache and is used as it is, with no ps2deck/unpacked added;
    // just the trailing slash goes.
    EXPECT_EQ(chd::UnpackFolder(QStringLiteral("/srv/big/")), QStringLiteral("/srv/big"));
    // Not absolute: the XDG rule says to ignore it.
    qputenv("XDG_CACHE_HOME", "relative/cache");
    EXPECT_EQ(chd::UnpackFolder(QString()), QDir::homePath() + QStringLiteral("/.cache/ps2deck/unpacked"));
    qputenv("XDG_CACHE_HOME", cache);
}

} // namespace
