// Stand-ins for the program's seams while it is measured: no box waits for a click, no echo
// leaves the machine, nothing is powered off. Every message is counted so a benchmark that
// met one can say so instead of reporting a figure of the wrong path.
#pragma once

#include "jobs/HostPower.h"
#include "net/EchoFacility.h"
#include "shell/Dialogs.h"

#include <QStringList>

namespace bench {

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

class NoHostPower : public HostPower {
public:
    void ShutdownHost() override { ++requests; }
    void StandbyHost() override { ++requests; }
    int requests = 0;
};

// Lays out a program folder: the stand-in tool as "hdl_dump", its state, config.cfg with the
// console at 127.0.0.1, and the tool's settings file. HOME is expected to be the folder.
bool PrepareProgramFolder(const QString& folder, const QString& simPath,
                          const QByteArray& simState);

} // namespace bench
