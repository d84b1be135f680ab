/*
 * Gives each test a program folder of its own in a temporary directory, with the simulator linked
 * in as hdl_dump and fakes for dialogs, echo and block devices. Tests write the config and the
 * simulator's state there, start the main window, drive it with real mouse clicks and read the
 * tool's argument log back to see what was run. Program settings, environment variables and the
 * discovery roots are shared by the whole process, so SetUp sets them before a window exists and
 * TearDown closes the window before it takes the fakes away. The free functions find windows,
 * click controls and wait while events keep running.
 */
#include "support/AppFixture.h"

#include "chd/ChdUnpack.h"

#include "Program.h"
#include "ProgramParts.h"
#include "jobs/StatusWindowSlot.h"
#include "settings/SettingsWindowKeeper.h"
#include "shell/frmMain.h"
#include "tool/Paths.h"
#include "tool/ToolGeneration.h"
#include "tool/ToolSession.h"
#include "tool/modMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>
#include <QTimer>
#include <memory>

frmStatus* StatusWindow(const frmMain* w) {
    return PartsOf(*w).status->Window();
}

frmSettings* LoadedSettings(const frmMain* w) {
    return PartsOf(*w).settings->Loaded();
}

frmSettings* SettingsWindow(const frmMain* w) {
    return PartsOf(*w).settings->Window();
}

void AppFixture::SetUp() {
    resetModMain();
    resetToolGeneration();
    // The directory comes before everything that calls Path(), which dereferences it. TearDown
    // does not delete it; it goes with the fixture.
    dir = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir->isValid());
    SetAppDirForTests(dir->path());
    qputenv("HOME", dir->path().toUtf8());
    qputenv("HDL_DUMP_SIM_STATE", Path(QStringLiteral("hdl_dump_sim.state")).toUtf8());
    qputenv("HDL_DUMP_SIM_ARGV_LOG", Path(QStringLiteral("argv.log")).toUtf8());
    // The Windows forms (query, hddN:, delete) these tests were written for.
    qputenv("HDL_DUMP_SIM_WINDOWS", "yes");
    // The tool is a link, so whatever opens "hdl_dump" for writing reaches the simulator itself.
    ASSERT_TRUE(QFile::link(QStringLiteral(PS2DECK_SIM_PATH), Path(QStringLiteral("hdl_dump"))));
    dialogs = std::make_unique<FakeDialogs>();
    echo = std::make_unique<FakeEcho>();
    devices = std::make_unique<test_support::FakeBlockDevices>(Path(QStringLiteral("devices")));
    devices::SetDiscoveryRoots(devices->Roots());
    chd::SetFreeSpaceForTests({});
}

QString AppFixture::DevPath(const char* name) const {
    return devices->DevPath(QString::fromLatin1(name));
}

void AppFixture::TearDown() {
    // The window's close may still check the console (a power-off at exit), so it ends first.
    window.reset();
    // The echo seam answers every reachability check; even so, a test asks only about loopback
    // consoles, so that no case could ever reach a real network if a seam were missing.
    if (echo) {
        // A failed ASSERT in SetUp leaves echo null, and TearDown runs all the same.
        for (const QString& address : echo->requests) {
            EXPECT_TRUE(address.startsWith(QLatin1String("127.")))
                << "a reachability check of " << address.toStdString();
        }
    }
    resetToolGeneration();
    echo.reset();
    dialogs.reset();
    SetAppDirForTests(QString());
    // The roots point into the fake devices, so they are reset before those are deleted.
    devices::ResetDiscoveryRoots();
    devices.reset();
    chd::SetFreeSpaceForTests({});
    resetModMain();
}

QString AppFixture::Path(const QString& name) const { return dir->filePath(name); }

// Makes missing parent folders and replaces the old content. A failed open ends only this
// function, marking the test as failed while the caller goes on.
void AppFixture::WriteFile(const QString& name, const QByteArray& bytes) const {
    const QString path = Path(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so a log no tool has written yet gives no runs.
QByteArray AppFixture::ReadFile(const QString& name) const {
    QFile file(Path(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void AppFixture::WriteConfig(const QStringList& keyValues) const {
    QByteArray text("[hdl_dump]\r\n");
    for (const QString& line : keyValues) {
        text += line.toUtf8() + "\r\n";
    }
    WriteFile(QStringLiteral("config.cfg"), text);
}

void AppFixture::WriteSimState(const QByteArray& state) const {
    WriteFile(QStringLiteral("hdl_dump_sim.state"), test_support::PlaceSimDevices(state, *devices));
}

// Removes the link and not its target. This must come before another file is written under the
// name, or WriteFile would follow the link.
void AppFixture::RemoveTool() const { QFile::remove(Path(QStringLiteral("hdl_dump"))); }

bool IsGenerationProbe(const QStringList& argv) {
    return argv.isEmpty() || argv == QStringList{QStringLiteral("inject_dvd")};
}

// The log has one JSON array per line. Probes of the tool's generation are left out, so tests
// count just the commands they caused. A line that is not valid JSON gives an empty list, which
// counts as a probe too.
QList<QStringList> AppFixture::ToolRuns() const {
    QList<QStringList> runs;
    for (const QByteArray& line : ReadFile(QStringLiteral("argv.log")).split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        QStringList argv;
        for (const QJsonValue& v : QJsonDocument::fromJson(line).array()) {
            argv << v.toString();
        }
        if (IsGenerationProbe(argv)) {
            continue;
        }
        runs << argv;
    }
    return runs;
}

// Keeps the words as bytes, for names that would not survive the way through QString. Probes are
// kept here, so positions can differ from those in ToolRuns().
QList<QList<QByteArray>> AppFixture::ToolRunBytes() const {
    QList<QList<QByteArray>> runs;
    for (const QByteArray& line : ReadFile(QStringLiteral("argv.log")).split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        // ["word","word"]: raw bytes, \" and \\, and \u00XX for one byte.
        QList<QByteArray> argv;
        QByteArray word;
        bool inWord = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const char c = line.at(i);
            // Between words, everything up to the next opening quote is skipped: brackets and
            // commas.
            if (!inWord) {
                if (c == '"') {
                    inWord = true;
                    word.clear();
                }
                continue;
            }
            if (c == '"') {
                argv << word;
                inWord = false;
            } else if (c == '\\' && i + 1 < line.size() && line.at(i + 1) == 'u') {
                word.append(char(line.mid(i + 2, 4).toInt(nullptr, 16)));
                i += 5;
            } else if (c == '\\' && i + 1 < line.size()) {
                // Takes the escaped character and steps over it, so that \" does not end the word.
                word.append(line.at(++i));
            } else {
                word.append(c);
            }
        }
        runs << argv;
    }
    return runs;
}

frmMain* AppFixture::StartMain() {
    // Main() runs before reset() drops an earlier window, so for a moment both exist. The fixture
    // owns the result; callers must not delete it.
    window.reset(Main());
    return window.get();
}

frmMain* AppFixture::BuildMain() {
    window.reset(BuildProgram());
    return window.get();
}

void BuildAllFrames(QWidget* root) {
    if (auto* main = qobject_cast<frmMain*>(root)) {
        main->fmBrowse();
        main->fmJob();
        main->fmOutput();
    }
}

// Hidden or disabled controls fail the test instead of swallowing the click. The failure ends only
// Click, not its caller.
void Click(QWidget* root, const char* name) {
    auto* control = Find<QAbstractButton>(root, name);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->isVisible()) << name << " is not visible";
    ASSERT_TRUE(control->isEnabled()) << name << " is not enabled";
    // Option buttons and check boxes react only on their indicator and caption, which sit at
    // the left of what may be a much wider control.
    const bool indicator = qobject_cast<QRadioButton*>(control) || qobject_cast<QCheckBox*>(control);
    // A check box 300 wide is clicked at x = 6, one 8 wide at x = 4.
    const QPoint at = indicator ? QPoint(qMin(6, control->width() / 2), control->height() / 2)
                                : control->rect().center();
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
}

std::shared_ptr<int> CountCommandStarts(frmMain* w) {
    // The counter is shared between the caller and the connection, so it outlives whichever ends
    // first.
    auto starts = std::make_shared<int>(0);
    QObject::connect(PartsOf(*w).tool.get(), &ToolSession::commandStarted, w,
                     [starts] { ++*starts; });
    return starts;
}

void WhileOutputArrives(frmMain* w, const QString& word, std::function<void()> action) {
    struct Watch {
        bool inCommand = false;
        bool done = false;
    };
    auto watch = std::make_shared<Watch>();
    ToolSession* tool = PartsOf(*w).tool.get();
    // Set anew by each command, so output of a later command with another first word does not
    // trigger the action.
    QObject::connect(tool, &ToolSession::commandStarted, w, [watch, word](const QString& text) {
        watch->inCommand = text.section(QLatin1Char(' '), 0, 0) == word;
    });
    QObject::connect(tool, &ToolSession::chunk, w, [watch, action = std::move(action)] {
        if (watch->inCommand && !watch->done) {
            // Set before the call, because the action may run events that deliver the next chunk
            // while it is still busy.
            watch->done = true;
            action();
        }
    });
}

bool ActivateWindow(QWidget* window) {
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) && QApplication::activeWindow() == window;
}

bool WaitFor(const std::function<bool()>& condition, int deadlineMs) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that becomes true during the last pause
    // still counts.
    while (!condition()) {
        if (clock.elapsed() > deadlineMs) {
            return false;
        }
        // Pauses by running events for 10 ms; a plain sleep would hold back the signals the
        // condition may depend on.
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}
