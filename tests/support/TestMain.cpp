// gtest main for every test executable: a QApplication on the offscreen platform, and a
// message handler that turns Qt's "destroyed while process is still running" into a failure.
#include "support/PrivateHome.h"

#include <QApplication>
#include <QByteArray>
#include <QLocale>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
QtMessageHandler previousHandler = nullptr;

void failOnLeakedProcess(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("Destroyed while process"))) {
        ADD_FAILURE() << "Qt: " << message.toStdString();
    }
    if (previousHandler) {
        previousHandler(type, context, message);
    }
}
} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    const PrivateHome home;
    QApplication app(argc, argv);
    // Figures are shown with the locale's separator; tests expect the same text on every machine.
    QLocale::setDefault(QLocale::c());
    previousHandler = qInstallMessageHandler(failOnLeakedProcess);
    return RUN_ALL_TESTS();
}
