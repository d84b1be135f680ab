#pragma once
#include "ProgramParts.h"
#include "support/FakeBlockDevices.h"
#include "support/FakeDialogs.h"
#include "support/FakeEcho.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class frmMain;
class frmSettings;
class frmStatus;
class QWidget;

// A fresh program folder per test: AppDir in a temporary directory holding the stand-in tool
// (as "hdl_dump"), its state file and argv log, HOME pointing inside it, scripted dialogs, a
// fake echo facility and clean module flags.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Full path of a file in the program folder.
    QString Path(const QString& name) const;
    // Writes a file in the program folder (folders created as needed).
    void WriteFile(const QString& name, const QByteArray& bytes) const;
    QByteArray ReadFile(const QString& name) const;
    // Writes config.cfg with these "key=value" lines under [hdl_dump], CR LF.
    void WriteConfig(const QStringList& keyValues) const;
    // Writes the stand-in tool's state file; "{dev}" is the fake /dev folder, and each
    // "disk {dev}/sdb ..." or "optical {dev}/sr0 ..." line also makes that fake device.
    void WriteSimState(const QByteArray& state) const;
    // Removes the stand-in tool from the program folder.
    void RemoveTool() const;
    // Every argv the stand-in tool received so far (without the program path), oldest first.
    QList<QStringList> ToolRuns() const;
    // The same runs as the exact bytes of each argument (the log escapes other bytes as \u00XX).
    QList<QList<QByteArray>> ToolRunBytes() const;
    // Runs the start-up sequence and returns the shown main window (owned by the fixture).
    frmMain* StartMain();
    // Builds the main window and its parts without the start-up sequence (owned by the fixture).
    frmMain* BuildMain();

    // This test's own disks and drives (none until a test adds them); discovery sees no other.
    test_support::FakeBlockDevices& Devices() { return *devices; }
    // A device path of the fake /dev ("sdb" -> ".../dev/sdb").
    QString DevPath(const char* name) const;

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<test_support::FakeBlockDevices> devices;
    std::unique_ptr<FakeDialogs> dialogs;
    std::unique_ptr<FakeEcho> echo;
    std::unique_ptr<frmMain> window;
};

// True for the two runs by which the program learns the tool's generation (no arguments, and
// "inject_dvd" alone): they are not user commands, so counts of a command's runs leave them out.
bool IsGenerationProbe(const QStringList& argv);
// The windows beside a main window, as the parts Main() wired around it hold them.
// The status window while a job run lasts, else nullptr.
frmStatus* StatusWindow(const frmMain* w);
// The settings window if it is loaded now, else nullptr.
frmSettings* LoadedSettings(const frmMain* w);
// The settings window, loaded (hidden) when absent.
frmSettings* SettingsWindow(const frmMain* w);
// Builds the main window's frames that are otherwise built on first use (nothing for another
// window), so that a look-up by name or a walk over every control finds theirs too.
void BuildAllFrames(QWidget* root);
// Finds a control by object name below root, the main window's frames built on first use
// included; fails the test when it is missing.
template <typename T> T* Find(QWidget* root, const char* name);
// Clicks a button, option or check box by name after checking it is visible and enabled.
void Click(QWidget* root, const char* name);
// Processes events until the condition holds or the deadline (ms) passes; true when it held.
bool WaitFor(const std::function<bool()>& condition, int deadlineMs = 10000);
// Counts the commands the tool session starts from now on (each pass of HDL_Command is one).
std::shared_ptr<int> CountCommandStarts(frmMain* w);
// Runs action once, from inside the wait of the first command of this word (e.g. "hdl_toc"), as
// its first output arrives: the command and the click or key that started it are still under
// way then, however slowly the machine runs them.
void WhileOutputArrives(frmMain* w, const QString& word, std::function<void()> action);
// Makes a shown window the active one and waits until the platform has said so too: keys for
// mnemonics and shortcuts reach the active window only, and an activation the platform still
// has queued would otherwise land later, in the middle of the test. True once it is active.
bool ActivateWindow(QWidget* window);

#include "support/AppFixture.inl"
