/*
 * Runs real child processes through cStdIO and checks the text it returns, the signals it sends
 * and what it leaves behind. Typically a test builds a command line with child(), connects a
 * Recorder before ExecuteCommand and compares what was recorded after that call has returned. The
 * call blocks for the length of the run while signals still reach the handlers, so tests that act
 * in the middle of a run do it from a GotData handler or a zero timer. The zombie checks look at
 * the whole process, so a child left by an earlier test shows in a later one.
 */
#include "tool/cStdIO.h"
#include "tool/QuoteIfSpaced.h"
#include "tool/cKillProcess.h"
#include "support/CaseName.h"
#include "support/Descriptors.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QString childPath() {
    return QString::fromUtf8(PS2DECK_CHILD_PATH);
}

// The command line that runs the test child with these steps.
QString child(std::vector<const char*> steps) {
    // Each word is quoted on its own, so a step such as "last line\\n" stays one argument although
    // it holds a blank.
    QStringList words{QuoteIfSpaced(childPath())};
    for (const char* step : steps) {
        words.append(QuoteIfSpaced(QString::fromUtf8(step)));
    }
    return words.join(QLatin1Char(' '));
}

// What the child's "bytes N" step writes.
QString pattern(int count) {
    // The unit has 37 characters, and 4096 is not a multiple of 37 (110 * 37 + 26), so consecutive
    // full reads start at different letters and a repeated or shifted read shows as a difference.
    // It is plain ASCII, so count is the number of bytes as well as characters.
    const QString unit = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789\n");
    QString text;
    text.reserve(count);
    for (int i = 0; i < count; ++i) {
        text.append(unit.at(i % unit.size()));
    }
    return text;
}

std::string str(const QString& text) {
    return text.toStdString();
}

using Texts = std::vector<std::string>;

// Records everything a runner tells its owner, in order.
struct Recorder {
    // The connections keep this recorder's address and have no receiver object that would end
    // them. The recorder must therefore stay where it is, and a runner that outlives it has to be
    // disconnected before it runs again.
    explicit Recorder(cStdIO& runner) {
        QObject::connect(&runner, &cStdIO::GotData, [this](const QString& data) {
            chunks.append(data);
            events.push_back("data");
        });
        QObject::connect(&runner, &cStdIO::Complete, [this, &runner] {
            events.push_back("complete");
            // Taken inside the handler, so it tells whether the runner is already ready when the
            // closing signal goes out, not just after ExecuteCommand has returned.
            readyAtEnd = runner.Ready();
        });
        QObject::connect(&runner, &cStdIO::CancelSuccess, [this, &runner] {
            events.push_back("cancel-success");
            readyAtEnd = runner.Ready();
        });
        QObject::connect(&runner, &cStdIO::CancelFail, [this] { events.push_back("cancel-fail"); });
        QObject::connect(&runner, &cStdIO::Error, [this](qint16 number, const QString& text) {
            errors.push_back(std::to_string(number) + ' ' + str(text));
            events.push_back("error");
        });
    }
    QString joined() const { return chunks.join(QString()); }

    QStringList chunks;
    Texts events;
    Texts errors;
    bool readyAtEnd = false;
};

// Children of this process that have ended but were never reaped.
Texts zombieChildren() {
    Texts zombies;
    const QString me = QString::number(::getpid());
    // Entries of /proc that begin with a digit are processes.
    const QStringList pids =
        QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
    for (const QString& pid : pids) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        // A process may end between the listing and this open; it is then no zombie and is passed
        // over.
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString line = QString::fromUtf8(stat.readAll());
        // The program name stands in parentheses and may itself hold blanks or a ')', so the
        // fields are counted from the last one. For "12 (a b) Z 7 ..." the text after ") " splits
        // into "Z", the state, and "7", the parent's id.
        const QStringList fields =
            line.mid(line.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
        if (fields.size() > 1 && fields.at(0) == QLatin1String("Z") && fields.at(1) == me) {
            zombies.push_back(str(pid));
        }
    }
    return zombies;
}

TEST(cStdIO, CommandWithoutOutputCompletesWithoutGotData) {
    cStdIO runner;
    Recorder rec(runner);
    // Exit code 3 is no error to the runner: the run still closes with Complete and nothing else.
    EXPECT_EQ(str(runner.ExecuteCommand(child({"exit", "3"}))), "");
    EXPECT_EQ(rec.events, Texts{"complete"});
    EXPECT_TRUE(rec.readyAtEnd);
    EXPECT_TRUE(runner.Ready());
    EXPECT_EQ(runner.CommandLine(), child({"exit", "3"}));
}

struct OutputCase {
    const char* name;
    std::vector<const char*> steps;
    QString expected;
    // Least number of 4096-byte reads that can carry the output: 20000 bytes need 5, since 4 reads
    // carry only 16384. The real number may be higher, because a read can return less.
    int minChunks;
};

class cStdIOOutput : public testing::TestWithParam<OutputCase> {};

// Every chunk is one read of at most 4096 bytes, and together they are the output exactly:
// a chunk that carried characters left over from an earlier, longer read would show here.
TEST_P(cStdIOOutput, ChunksAreExactReadsOfAtMost4096Bytes) {
    const OutputCase& c = GetParam();
    cStdIO runner;
    Recorder rec(runner);
    const QString result = runner.ExecuteCommand(child(c.steps));
    // Whole texts of megabytes make unreadable failures; the first difference says enough.
    const auto firstDifference = [&](const QString& text) {
        // Gives the index at which the texts part, or -1 when they are equal. If one is the
        // beginning of the other, that is the shorter length: "ab" against "abc" gives 2.
        qsizetype i = 0;
        while (i < text.size() && i < c.expected.size() && text.at(i) == c.expected.at(i)) {
            ++i;
        }
        return i == text.size() && i == c.expected.size() ? qsizetype(-1) : i;
    };
    EXPECT_EQ(result.size(), c.expected.size());
    EXPECT_EQ(firstDifference(result), -1);
    EXPECT_EQ(firstDifference(rec.joined()), -1);
    EXPECT_GE(rec.chunks.size(), c.minChunks);
    for (const QString& chunk : rec.chunks) {
        // Converted back to UTF-8 because the limit counts bytes, while the size of a QString
        // counts UTF-16 units.
        EXPECT_LE(chunk.toUtf8().size(), 4096);
        EXPECT_FALSE(chunk.isEmpty());
    }
    ASSERT_FALSE(rec.events.empty());
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "complete"), 1);
    EXPECT_EQ(rec.events.back(), "complete");
}

// The sleeps give the runner time to read the first part before the second is written. In the
// split case the two bytes of "ü" come 200 ms apart and must still come out as one character; in
// the last case the output closes 300 ms before the child ends. The child turns escapes such as
// \\n into the character, so they are passed with their backslash.
INSTANTIATE_TEST_SUITE_P(
    Runs, cStdIOOutput,
    testing::Values(
        OutputCase{"twenty_thousand_bytes", {"bytes", "20000"}, pattern(20000), 5},
        OutputCase{"flood_of_two_megabytes", {"bytes", "2000000"}, pattern(2000000), 489},
        OutputCase{"long_read_then_short_one",
                   {"bytes", "3000", "sleep", "300", "out", "xy"},
                   pattern(3000) + QStringLiteral("xy"),
                   1},
        OutputCase{"stderr_merged_in_order",
                   {"out", "a\\n", "err", "b\\n", "out", "c\\r\\n"},
                   QStringLiteral("a\nb\nc\r\n"),
                   1},
        OutputCase{"character_split_between_reads",
                   {"out", "\\xc3", "sleep", "200", "out", "\\xbc!"},
                   QStringLiteral("ü!"),
                   1},
        OutputCase{"last_lines_written_just_before_exit",
                   {"sleep", "100", "out", "Total: 1000 MB\\n", "out", "Used: 10 MB\\n"},
                   QStringLiteral("Total: 1000 MB\nUsed: 10 MB\n"),
                   1},
        OutputCase{"big_last_burst_before_exit",
                   {"sleep", "100", "bytes", "150000", "out", "space line\\n"},
                   pattern(150000) + QStringLiteral("space line\n"),
                   37},
        OutputCase{"output_closed_while_running",
                   {"out", "hi", "close-out", "sleep", "300"},
                   QStringLiteral("hi"),
                   1}),
    CaseName());

// A child that writes and ends at once races the poll; none of its output may be lost.
TEST(cStdIO, OutputOfAChildThatEndsAtOnceIsNeverLost) {
    cStdIO runner;
    for (int i = 0; i < 20; ++i) {
        Recorder rec(runner);
        ASSERT_EQ(str(runner.ExecuteCommand(child({"out", "last line\\n"}))), "last line\n")
            << "run " << i;
        // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
        // A single "data" is expected because the short line is one write.
        ASSERT_EQ(rec.events, (Texts{"data", "complete"}));
        // The recorder goes out of scope here while the runner is used again; without this the
        // next run would call handlers of a destroyed object.
        QObject::disconnect(&runner, nullptr, nullptr, nullptr);
    }
}

TEST(cStdIO, NestedExecuteCommandIsRefusedAndTheFirstRunGoesOn) {
    cStdIO runner;
    Recorder rec(runner);
    const QString first = child({"out", "one\\n", "sleep", "200", "out", "two\\n"});
    QString nestedResult = QStringLiteral("unset");
    // Starts as the opposite of what is expected, so the check below also proves that the handler
    // ran.
    bool readyInside = true;
    QObject::connect(&runner, &cStdIO::GotData, [&](const QString&) {
        // Only the first chunk tries the nested run. Without the mark the chunk with "two" would
        // try again and add a second error 400.
        if (nestedResult == QLatin1String("unset")) {
            readyInside = runner.Ready();
            nestedResult = runner.ExecuteCommand(child({"out", "nested"}));
        }
    });
    EXPECT_EQ(str(runner.ExecuteCommand(first)), "one\ntwo\n");
    EXPECT_EQ(str(nestedResult), "");
    EXPECT_FALSE(readyInside);
    EXPECT_EQ(rec.errors, Texts{"400 Not ready to process another command."});
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "complete"), 1);
    // The refused call must not replace the command line of the run in progress.
    EXPECT_EQ(runner.CommandLine(), first);
    EXPECT_TRUE(runner.Ready());
}

TEST(cStdIO, ProgramsThatCannotStartGiveError406AndLeaveTheRunnerReady) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A missing file, a folder, an empty quoted name and a line of blanks. The last one is not an
    // empty command line, which would give 401: it counts as a command and fails at the start.
    const QStringList lines{QStringLiteral("/nonexistent/folder/hdl_dump query"),
                            QuoteIfSpaced(dir.path()) + QStringLiteral(" query"),
                            QStringLiteral("\"\" query"), QStringLiteral("   ")};
    cStdIO runner;
    for (const QString& line : lines) {
        Recorder rec(runner);
        EXPECT_EQ(str(runner.ExecuteCommand(line)), "") << line.toStdString();
        EXPECT_EQ(rec.errors, Texts{"406 CreateProcess failed."}) << line.toStdString();
        // A failed start is reported by Error alone, so an owner must not wait for Complete after
        // it.
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "complete"), 0);
        EXPECT_TRUE(runner.Ready());
        QObject::disconnect(&runner, nullptr, nullptr, nullptr);
    }
    // After four failures in a row the same runner still has to do a normal run.
    EXPECT_EQ(str(runner.ExecuteCommand(child({"out", "works"}))), "works");
}

TEST(cStdIO, EmptyCommandLineGivesError401OrRunsTheStoredOne) {
    cStdIO runner;
    Recorder rec(runner);
    // An empty argument asks for the stored command line. Nothing is stored yet, so this gives
    // 401; the same call succeeds further down once SetCommandLine has been used.
    EXPECT_EQ(str(runner.ExecuteCommand(QString())), "");
    EXPECT_EQ(rec.errors, Texts{"401 Command Line empty."});
    EXPECT_TRUE(runner.Ready());

    runner.SetCommandLine(child({"out", "stored"}));
    EXPECT_EQ(str(runner.ExecuteCommand(QString())), "stored");
    EXPECT_EQ(runner.CommandLine(), child({"out", "stored"}));
}

TEST(cStdIO, SettingsChangedOrCancelWhileIdleGiveError402) {
    cStdIO runner;
    Recorder rec(runner);
    const QString line = child({"out", "x", "sleep", "100"});
    // The handler runs while the child is still at work, so the change is refused and the running
    // line stays. The child writes once, which makes it one error.
    QObject::connect(&runner, &cStdIO::GotData,
                     [&](const QString&) { runner.SetCommandLine(QStringLiteral("other")); });
    EXPECT_EQ(str(runner.ExecuteCommand(line)), "x");
    EXPECT_EQ(rec.errors, Texts{"402 Not ready to change settings."});
    EXPECT_EQ(runner.CommandLine(), line);

    // Cleared so that the second error is seen alone: both carry number 402 and differ only in
    // their text.
    rec.errors.clear();
    runner.Cancel();
    EXPECT_EQ(rec.errors, Texts{"402 Not processing a command to cancel."});
    runner.SetCommandLine(QStringLiteral("other"));
    EXPECT_EQ(str(runner.CommandLine()), "other");
}

TEST(cStdIO, ManyRunsLeaveNoDescriptorOrZombieBehind) {
    cStdIO runner;
    // Whatever the first run opens for good belongs to the baseline, so the count below fails only
    // on descriptors that later runs add.
    runner.ExecuteCommand(child({"out", "warm up"}));
    const int before = OpenDescriptors();
    for (int i = 0; i < 50; ++i) {
        // Of the 50 runs, 10 fail to start, 10 write more than one read holds and exit with 1, and
        // 30 are plain, so the failing paths are checked for leaks too.
        switch (i % 5) {
        case 0:
            runner.ExecuteCommand(QStringLiteral("/nonexistent/program"));
            break;
        case 1:
            runner.ExecuteCommand(child({"bytes", "10000", "exit", "1"}));
            break;
        default:
            runner.ExecuteCommand(child({"out", "line\\n"}));
        }
    }
    EXPECT_EQ(OpenDescriptors(), before) << DescribeDescriptors();
    EXPECT_EQ(zombieChildren(), Texts{});
}

class cStdIOCancel : public testing::TestWithParam<const char*> {};

TEST_P(cStdIOCancel, CancelEndsALongRunningChild) {
    cStdIO runner;
    Recorder rec(runner);
    qint64 pid = 0;
    QObject::connect(&runner, &cStdIO::GotData, [&](const QString&) {
        // The id has to be fetched during the run, because ProcessId is 0 again once it is over.
        pid = runner.ProcessId();
        runner.Cancel();
    });
    // An empty parameter stands for a child without an extra step; passed on, it would become an
    // empty step of its own. The ignoring step comes before "ready", so it is in force by the time
    // the handler cancels.
    const QString line = QString::fromUtf8(GetParam()).isEmpty()
                             ? child({"out", "ready", "sleep", "60000"})
                             : child({GetParam(), "out", "ready", "sleep", "60000"});
    EXPECT_EQ(str(runner.ExecuteCommand(line)), "ready");
    // A cancelled run closes with CancelSuccess in place of Complete.
    EXPECT_EQ(rec.events, (Texts{"data", "cancel-success"}));
    EXPECT_TRUE(rec.readyAtEnd);
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(cKillProcess().PIDInUse(pid));
    EXPECT_EQ(runner.ProcessId(), 0);
    EXPECT_EQ(zombieChildren(), Texts{});
}

INSTANTIATE_TEST_SUITE_P(Children, cStdIOCancel, testing::Values("", "ignore-term"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The first character of an empty parameter is the terminating zero,
                             // which selects "plain".
                             return std::string(*info.param ? "ignoring_sigterm" : "plain");
                         });

TEST(cStdIO, CancelAfterTheChildHasEndedReportsCancelFail) {
    cStdIO runner;
    Recorder rec(runner);
    // The child is gone by the time the last chunk's handler asks to cancel.
    QObject::connect(&runner, &cStdIO::GotData, [&](const QString& data) {
        if (data.endsWith(QLatin1String("end"))) {
            const qint64 pid = runner.ProcessId();
            // Waits at most about five seconds. PIDInUse is already false for a child that has
            // ended but is not reaped, so the loop can finish although the runner is held up in
            // this handler.
            for (int i = 0; i < 5000 && pid > 0 && cKillProcess().PIDInUse(pid); ++i) {
                ::usleep(1000);
            }
            runner.Cancel();
        }
    });
    runner.ExecuteCommand(child({"out", "end"}));
    // Nothing follows CancelFail, so an owner has to take it as the end of the run as well.
    EXPECT_EQ(rec.events.back(), "cancel-fail");
    EXPECT_TRUE(runner.Ready());
}

struct InterruptCase {
    const char* name;
    std::vector<const char*> steps;
    // What the child writes after the interrupt; the "ready" line before it is added by the test.
    const char* lastOutput;
};

class cStdIOInterrupt : public testing::TestWithParam<InterruptCase> {};

TEST_P(cStdIOInterrupt, InterruptAlwaysEndsTheRun) {
    const InterruptCase& c = GetParam();
    cStdIO runner;
    Recorder rec(runner);
    bool interrupted = false;
    QObject::connect(&runner, &cStdIO::GotData, [&](const QString& data) {
        // Only the first chunk interrupts. The text a trapping child writes on the signal arrives
        // as a later chunk and must not interrupt again.
        if (data.startsWith(QLatin1String("ready"))) {
            interrupted = runner.Interrupt(100, 100);
        }
    });
    const QString result = runner.ExecuteCommand(child(c.steps));
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(str(result), std::string("ready\n") + c.lastOutput);
    // An interrupted run closes with Complete, unlike a cancelled one.
    EXPECT_EQ(rec.events.back(), "complete");
    EXPECT_EQ(zombieChildren(), Texts{});
}

// The cases climb one step each: SIGINT is enough, SIGINT is ignored and SIGTERM ends the child,
// both are ignored and the child is killed. A killed child cannot write any more, hence the empty
// last output.
INSTANTIATE_TEST_SUITE_P(
    Children, cStdIOInterrupt,
    testing::Values(InterruptCase{"normal_child_gets_sigint",
                                  {"trap-int", "out", "ready\\n", "sleep", "60000"},
                                  "SIGINT\n"},
                    InterruptCase{"sigint_ignored_then_sigterm",
                                  {"ignore-int", "trap-term", "out", "ready\\n", "sleep", "60000"},
                                  "SIGTERM\n"},
                    InterruptCase{
                        "sigint_and_sigterm_ignored_then_killed",
                        {"ignore-int", "ignore-term", "out", "ready\\n", "sleep", "60000"},
                        ""}),
    CaseName());

TEST(cStdIO, IdleRunnerHasNoChildToInterruptOrWriteTo) {
    cStdIO runner;
    EXPECT_FALSE(runner.Interrupt());
    EXPECT_EQ(runner.ProcessId(), 0);
    EXPECT_EQ(runner.WriteData(QStringLiteral("x")), -1);
    EXPECT_FALSE(runner.Version().isEmpty());
}

TEST(cStdIO, WriteDataReachesTheChildsInputWithCrLf) {
    cStdIO runner;
    qint32 written = 0;
    QObject::connect(&runner, &cStdIO::GotData, [&](const QString& data) {
        if (data.startsWith(QLatin1String("ready"))) {
            written = runner.WriteData(QStringLiteral("hello ü"));
        }
    });
    EXPECT_EQ(str(runner.ExecuteCommand(child({"out", "ready\\n", "readline"}))),
              "ready\nhello ü\r\n");
    // Counts the text alone: "hello ü" is 8 bytes in UTF-8, and the CR LF that the child also
    // receives is not included.
    EXPECT_EQ(written, 8);
}

TEST(cStdIO, ArgumentsWithBlanksQuotesAndNonAsciiReachTheChildUnchanged) {
    // Covers a blank next to non-ASCII letters, a quote with a backslash at the end, a backslash
    // right before the closing quote, and a tab. The first word is the child's step, and the child
    // prints it along with the rest.
    const QStringList words{QStringLiteral("argv"),         QStringLiteral("Größe ü"),
                            QStringLiteral("日本語"),       QStringLiteral("a\"b\\"),
                            QStringLiteral("C:\\my dir\\"), QStringLiteral("tab\there")};
    QStringList quoted{QuoteIfSpaced(childPath())};
    for (const QString& w : words) {
        quoted.append(QuoteIfSpaced(w));
    }
    cStdIO runner;
    const QString result = runner.ExecuteCommand(quoted.join(QLatin1Char(' ')));
    EXPECT_EQ(str(result), str(words.join(QLatin1Char('\n'))) + "\n");
}

TEST(cStdIO, ProgramPathWithBlanksAndTheChildsCurrentDirectory) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QStringLiteral("/PS2 Deck dir");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/test child");
    ASSERT_TRUE(QFile::copy(childPath(), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner));

    cStdIO runner;
    runner.SetWorkingDirectory(folder);
    // The child reports its directory with links resolved, so the expected path has to be the
    // canonical one in case the temporary folder lies behind a link.
    EXPECT_EQ(str(runner.ExecuteCommand(QuoteIfSpaced(program) + QStringLiteral(" out hi\\n cwd"))),
              "hi\n" + str(QDir(folder).canonicalPath()) + "\n");
}

TEST(cStdIO, DestroyingTheRunnerFromAHandlerEndsTheChild) {
    // A plain pointer, since the handler deletes the runner in the middle of its own
    // ExecuteCommand.
    auto* runner = new cStdIO;
    qint64 pid = 0;
    QObject::connect(runner, &cStdIO::GotData, [&](const QString&) {
        pid = runner->ProcessId();
        delete runner;
    });
    // Nothing may touch the runner after this call. The result is empty although "ready" was read,
    // and the child must be gone long before its 60 seconds are over.
    EXPECT_EQ(str(runner->ExecuteCommand(child({"out", "ready", "sleep", "60000"}))), "");
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(cKillProcess().PIDInUse(pid));
}

TEST(cKillProcess, TellsRunningFromEndedAndNeverSignalsAGroup) {
    cKillProcess killer;
    EXPECT_TRUE(killer.PIDInUse(::getpid()));
    // For kill(), 0 and negative ids mean process groups or every process it may signal. 2^40 does
    // not fit a 32-bit id: cut to 32 bits it would become 0, the caller's own group.
    for (const qint64 pid : {qint64(0), qint64(-1), qint64(-2), qint64(1) << 40}) {
        EXPECT_FALSE(killer.PIDInUse(pid)) << pid;
        EXPECT_FALSE(killer.KillProcess(pid)) << pid;
    }

    // An ended child that has not been reaped yet is not in use.
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) {
        ::_exit(0);
    }
    bool sawZombie = false;
    // Up to ten seconds for the child to exit: on a busy machine it may not run at once.
    for (int i = 0; i < 5000 && !sawZombie; ++i) {
        const Texts zombies = zombieChildren();
        // The child's end is watched through /proc because waitpid would reap it and so remove the
        // very state that is checked next.
        sawZombie = std::count(zombies.begin(), zombies.end(), std::to_string(ended)) == 1;
        if (!sawZombie) {
            ::usleep(2000);
        }
    }
    EXPECT_TRUE(sawZombie);
    EXPECT_FALSE(killer.PIDInUse(ended));
    ::waitpid(ended, nullptr, 0);
    // Once reaped, the id is free and must still be reported as not in use.
    EXPECT_FALSE(killer.PIDInUse(ended));
    EXPECT_FALSE(killer.KillProcess(ended));

    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    EXPECT_TRUE(killer.PIDInUse(running));
    EXPECT_TRUE(killer.KillProcess(running));
    int status = 0;
    ASSERT_EQ(::waitpid(running, &status, 0), running);
    // The child has no handler of its own, so its wait status names the signal that KillProcess
    // sent.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

} // namespace

// A Stop pressed while the child is still being started is kept and sent once it runs.
TEST(cStdIO, InterruptDuringStartIsNotLost) {
    cStdIO runner;
    Recorder rec(runner);
    bool interrupted = false;
    QObject::connect(&runner, &cStdIO::Error, [](qint16, const QString&) { ADD_FAILURE(); });
    // Fires as soon as events are handled inside ExecuteCommand. GotData would be no use here, as
    // the child writes nothing.
    QTimer::singleShot(0, [&] { interrupted = runner.Interrupt(100, 100); });
    // If the interrupt were lost, the run would last for the child's whole 60 seconds.
    runner.ExecuteCommand(child({"ignore-int", "ignore-term", "sleep", "60000"}));
    EXPECT_TRUE(interrupted);
    EXPECT_EQ(rec.events.back(), "complete");
    EXPECT_TRUE(runner.Ready());
}
