// How a test sets the stand-in up: where it finds its world, what it logs, and that the world
// documented in its README is the one it runs.
#include "SimHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>
#include <string>

namespace simtest {
namespace {

// Each run adds one JSON array on a line of its own, and a run without arguments still leaves an
// empty array. The awkward arguments check that quotes, backslashes, an empty word and a tab can
// be told apart in the log afterwards.
TEST(SimSetup, ArgvLogHoldsEveryRunExactly) {
    SimWorld world;
    world.writeState("disk hdd1:\n");
    const QString log = world.path("argv.log");
    const Env env = {{"HDL_DUMP_SIM_ARGV_LOG", log}};
    world.run({"inject_cd", "hdd1:", "a \"quoted\" name", "back\\slash\\", "",
               QString::fromUtf8("é ü"), "tab\there"},
              env);
    world.run({"query"}, env);
    world.run({}, env);
    EXPECT_EQ(str(world.readFile("argv.log")),
              "[\"inject_cd\",\"hdd1:\",\"a \\\"quoted\\\" name\",\"back\\\\slash\\\\\",\"\","
              "\"\xc3\xa9 \xc3\xbc\",\"tab\\u0009here\"]\n"
              "[\"query\"]\n"
              "[]\n");
}

// Here the log path comes from a set line and not from the environment. The space in the file name
// makes the quotes around the value necessary.
TEST(SimSetup, ArgvLogFromStateFile) {
    SimWorld world;
    const QString log = world.path("from state.log");
    world.writeState("set argv_log=\"" + log.toUtf8() + "\"\ndisk hdd1:\n");
    world.run({"hdl_toc", "hdd1:"});
    EXPECT_EQ(str(world.readFile("from state.log")), "[\"hdl_toc\",\"hdd1:\"]\n");
}

// The program is started through a symbolic link in bin, and the state file lies next to the link.
// The game called Mine exists only there, so seeing it in the list proves which file was read.
TEST(SimSetup, StateFileDefaultsToBesideTheLinkAsCalled) {
    SimWorld world;
    ASSERT_TRUE(QDir(world.path({})).mkdir("bin"));
    const QString link = world.path("bin/hdl_dump");
    ASSERT_TRUE(QFile::link(QStringLiteral(PS2DECK_SIM_PATH), link));
    world.writeFile(
        "bin/hdl_dump_sim.state",
        "disk hdd1: size_mb=1000\ngame hdd1: Mine startup=SLUS_000.01 size_kb=1024 type=CD\n");

    auto run = [&](const QStringList& args) {
        QProcess process;
        // prepare comes first, since the lines after it replace the program and take one variable
        // out of the environment again.
        world.prepare(process, args);
        process.setProgram(link);
        QProcessEnvironment env = process.processEnvironment();
        // With this variable gone, the program has to fall back on its default place for the state
        // file.
        env.remove("HDL_DUMP_SIM_STATE");
        process.setProcessEnvironment(env);
        process.start();
        EXPECT_TRUE(process.waitForFinished(30000));
        return str(process.readAllStandardOutput());
    };
    EXPECT_EQ(run({"hdl_toc", "hdd1:"}), "type     size flags           dma startup      name\n"
                                         "CD     1024KB               0 *u4 SLUS_000.01  Mine\n"
                                         "total 1000MB, used 1MB, available 999MB\n");
    // Deleting changes the world, so the state is written back. The checks below want the change
    // in the file beside the link, and that file still a regular one.
    run({"delete", "hdd1:", "Mine"});
    EXPECT_FALSE(world.readFile("bin/hdl_dump_sim.state").contains("Mine"));
    EXPECT_FALSE(QFileInfo(world.path("bin/hdl_dump_sim.state")).isSymLink());
}

// A counted fault is the trigger: listing games leaves the count alone, but a failing dump lowers
// it from 3 to 2 and forces a rewrite. The names and the message hold quotes and a backslash,
// which would break on reading back if the rewrite did not escape them again.
TEST(SimSetup, RewrittenStateReadsBackTheSameWorld) {
    SimWorld world;
    world.writeState(R"(# kept: the comment at the top
set wording=windows
fault dump mode=fail message="a \"quoted\" text" times=3
console 127.0.0.1 size_mb=1000 server=up
disk hdd1:
optical cd0: disc=yes startup=SLUS_203.12 name="TWO WORDS" size_kb=2048 type=CD dual=yes
game 127.0.0.1 "Back\\slash \"Game\"" startup=SLUS_203.12 size_kb=1024 type=CD flags=+1 dma=*m2
)");
    const std::string before = world.run({"hdl_toc", "127.0.0.1"}).out;
    world.run({"dump", "cd0:", "x.iso"}); // uses up one counted fault, so the file is rewritten
    const std::string text = str(world.readState());
    EXPECT_EQ(text.rfind("# kept: the comment at the top\n", 0), 0u) << text;
    EXPECT_NE(text.find("times=2"), std::string::npos) << text;
    EXPECT_EQ(world.run({"hdl_toc", "127.0.0.1"}).out, before);
    // This second dump reads the rewritten file, so it shows that both the remaining count and the
    // quoted message survived.
    EXPECT_EQ(world.run({"dump", "cd0:", "x.iso"}).err, "a \"quoted\" text\n");
    EXPECT_EQ(world.run({"cdvd_info", "cd0:"}).out,
              "\"SLUS_203.12\" \"TWO WORDS\" dual layer 2048KB\n");
}

// The fenced block that follows the first line starting with the marker.
std::string fencedBlockAfter(const std::string& text, const std::string& marker) {
    // The marker is found anywhere in the text, also in the middle of a line, so its first
    // occurrence must be the intended one. The opening fence must be bare: with a language name
    // after it, the search would take a later fence for the opening.
    const auto at = text.find(marker);
    const auto open = text.find("```\n", at);
    const auto close = text.find("```", open + 4);
    // The check can wait until after all three searches, because find accepts a start beyond the
    // end and reports no match. The 4 is the length of the opening fence with its line break.
    if (at == std::string::npos || open == std::string::npos || close == std::string::npos) {
        return std::string();
    }
    return text.substr(open + 4, close - open - 4);
}

TEST(SimSetup, ReadmeExampleWorldPrintsTheDocumentedToc) {
    // The path is built from this source file's own location, so the test needs the source tree at
    // run time but no particular working folder.
    QFile readme(
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../../tools/hdl_dump_sim/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const std::string text = str(readme.readAll());
    const std::string state = fencedBlockAfter(text, "## The state file");
    const std::string toc = fencedBlockAfter(text, "### TOC");
    // An empty block means that a heading or fence was changed in the README. Stopping here shows
    // that directly instead of as a puzzling difference in the list.
    ASSERT_FALSE(state.empty());
    ASSERT_FALSE(toc.empty());

    SimWorld world;
    world.writeState(QByteArray::fromStdString(state));
    const SimResult r = world.run({"hdl_toc", "127.0.0.1"});
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, toc);
}

TEST(SimSetup, ReadmeLinuxExampleWorldIsReadAtItsDevicePaths) {
    QFile readme(
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath("../../tools/hdl_dump_sim/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const std::string state = fencedBlockAfter(str(readme.readAll()), "The same in the Linux build");
    ASSERT_FALSE(state.empty());

    // Passing false selects the Linux build, which the device paths in this example need.
    SimWorld world(false);
    world.writeState(QByteArray::fromStdString(state));
    SimResult r = world.run({"hdl_toc", "/dev/sdb"});
    EXPECT_EQ(r.err, "");
    // The 41314 KB game takes one chunk of 128 MB and the header another, so 256 MB are used and
    // 4096-256=3840 remain.
    EXPECT_EQ(r.out, "type     size flags           dma startup      name\n"
                     "DVD   41314KB             1+3 *u4 SLUS_203.12  Game One\n"
                     "total 4096MB, used 256MB, available 3840MB\n");
    r = world.run({"cdvd_info2", "/dev/sr0"});
    EXPECT_EQ(r.out, "CD 41314KB \"RIDGE RACER V\" \"SCES_500.00\" \n");
}

} // namespace
} // namespace simtest
