// Stand-ins for the program's seams when it runs with nobody at the screen (benchmarks, the
// screenshot program): no box waits for a click, no echo leaves the machine, nothing is
// powered off. Every message is kept, so the caller can tell when it met one.
#pragma once

#include "devices/BlockDevices.h"
#include "jobs/HostPower.h"
#include "net/EchoFacility.h"
#include "shell/Dialogs.h"

#include <QStringList>

namespace quiet {

// Answers OK, or No to a Yes/No box, and cancels every dialog and prompt.
class QuietDialogs : public Dialogs {
public:
    MsgAnswer Message(QWidget*, MsgIcon, MsgButtons buttons, const QString& text,
                      const QString&) override {
        messages.append(text);
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    std::optional<QString> OpenFile(QWidget*, const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> SaveFile(QWidget*, const FileDialogRequest&) override {
        return std::nullopt;
    }
    std::optional<QString> PickFolder(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> InputText(QWidget*, const QString&, const QString&,
                                     const QString&) override {
        return std::nullopt;
    }

    QStringList messages;
};

// Every console answers at once.
class AnsweringEcho : public EchoFacility {
public:
    bool StartSockets() override { return true; }
    void StopSockets() override {}
    qint32 EchoRequest(const QString&, EchoReply& reply) override {
        reply.status = 0;
        reply.roundTripMs = 1;
        return 0;
    }
};

// Counts the requests to shut down or suspend the PC instead of making them.
class NoHostPower : public HostPower {
public:
    void ShutdownHost() override { ++requests; }
    void StandbyHost() override { ++requests; }
    int requests = 0;
};

// Discovery looks into an empty folder below this one: the PC's own disks are never opened.
inline void ListNoDisks(const QString& folder) {
    devices::DiscoveryRoots roots;
    roots.sysRoot = folder + QStringLiteral("/no-disks/sys");
    roots.devRoot = folder + QStringLiteral("/no-disks/dev");
    roots.allow = QStringList();
    devices::SetDiscoveryRoots(roots);
}

} // namespace quiet
