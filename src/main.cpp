/*
 * Runs the program around one main window, which is destroyed before the application object.
 */
#include "Program.h"
#include "shell/frmMain.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("PS2 Deck"));
    std::unique_ptr<frmMain> window(Main());
    return QApplication::exec();
}
