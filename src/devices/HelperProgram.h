// Runs the small system programs that attach disk images and network disks (losetup,
// udisksctl, nbdinfo, nbd-client, nbdfuse): found on PATH, started without a shell, every text
// one argument, never as a child of the hdl_dump runner.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace devices {

struct HelperResult {
    bool started = false; // false: the program is not installed or could not run
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return started && exitCode == 0; }
};

// The full path of a program on PATH (also /sbin and /usr/sbin, where losetup lives), or empty.
QString FindProgram(const QString& name);

// Runs the program to its end, at most timeoutMs, while window events other than user input are
// processed (no spinning). A program that overruns is killed.
HelperResult RunHelper(const QString& program, const QStringList& arguments,
                       int timeoutMs = 10000);

// The Debian package that brings a helper program, for the message when it is missing.
QString PackageOf(const QString& program);

// True when the program runs as root, which may attach loop devices itself.
bool RunningAsRoot();

// Tests: the only folders helper programs are looked for in (nullopt: PATH and the sbin
// folders), and whether the program counts as root (nullopt: its effective user id says).
void SetHelperFoldersForTests(const std::optional<QStringList>& folders);
void SetRunningAsRootForTests(std::optional<bool> root);

} // namespace devices
