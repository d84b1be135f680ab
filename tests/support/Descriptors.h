#pragma once
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QString>
#include <string>

// Open pipes, files and sockets once the runner's last process object is really gone: it is
// deleted later, so its pipes may still be open right after a run. Event descriptors are left
// out: each worker thread Qt starts for itself has one, and their number follows the load.
inline int OpenDescriptors() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral("/proc/self/fd/");
    int open = 0;
    for (const QString& fd : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        open += QFile::symLinkTarget(folder + fd).contains(QLatin1String("eventfd")) ? 0 : 1;
    }
    return open;
}

// What the open descriptors are, for the message of a failed check.
inline std::string DescribeDescriptors() {
    std::string text;
    const QString folder = QStringLiteral("/proc/self/fd/");
    for (const QString& fd : QDir(folder).entryList(QDir::System | QDir::NoDotAndDotDot)) {
        text += fd.toStdString() + " -> " + QFile::symLinkTarget(folder + fd).toStdString() + "\n";
    }
    return text;
}
