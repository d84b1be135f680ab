/*
 * Puts on disk what the benchmarked program finds when it starts: a folder holding the tool, its
 * state and both settings files, and a private runtime folder. The results are files and one
 * environment variable, with no state kept in memory. Code that starts earlier would miss them, so
 * the benchmark's main calls both functions before it creates the QApplication.
 */
#include "BenchSeams.h"

#include "settings/HdlDumpConf.h"

#include <QDir>
#include <QFile>

namespace bench {

namespace {

bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

bool PrepareProgramFolder(const QString& folder, const QString& simPath,
                          const QByteArray& simState, bool paneShown) {
    const QDir dir(folder);
    // mkpath creates missing parents too, so the program folder itself need not exist yet.
    if (!dir.mkpath(QStringLiteral("iso"))) {
        return false;
    }
    const QString tool = dir.filePath(QStringLiteral("hdl_dump"));
    // QFile::link refuses a name that already exists, so an earlier link has to go first.
    QFile::remove(tool);
    const QString conf = dir.filePath(QStringLiteral(".hdl_dump.conf"));
    const QByteArray config = "[hdl_dump]\r\n"
                              "DefaultISO=" +
                              dir.filePath(QStringLiteral("iso")).toUtf8() +
                              "\r\n"
                              "ClosePS2=0\r\nTurnOffPC=0\r\nStandbyPC=0\r\nTurnOffPS2=0\r\n"
                              "IP=127.0.0.1\r\nStayOnTop=0\r\nViewOutput=" +
                              QByteArray(paneShown ? "1" : "0") + "\r\n"
                              "hdl_config=" +
                              conf.toUtf8() + "\r\n";
    // The chain stops at the first failure, so false can leave a partly filled folder.
    return QFile::link(simPath, tool) &&
           WriteBytes(dir.filePath(QStringLiteral("config.cfg")), config) &&
           WriteBytes(conf, BuildHdlDumpConfText(HdlDumpConfValues{}, {})) &&
           WriteBytes(dir.filePath(QStringLiteral("hdl_dump_sim.state")), simState);
}

void UsePrivateRuntimeFolder(const QTemporaryDir& root) {
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Qt warns about a runtime folder that other users can enter.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
}

} // namespace bench
