/*
 * Swallows mouse and key events on the watched controls while ButtonCommand::Running() is true and
 * passes them on otherwise. The state is read afresh at each event, so nothing has to be switched
 * on or off around a command.
 */
#include "panels/CommandInputGuard.h"

#include "tool/modMain.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

CommandInputGuard::CommandInputGuard(QObject* parent) : QObject(parent) {}

void CommandInputGuard::Watch(QWidget* control) {
    control->installEventFilter(this);
}

bool CommandInputGuard::eventFilter(QObject* watched, QEvent* event) {
    if (!ButtonCommand::Running()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // True ends the delivery here: the control never receives the event.
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Moving the focus on stays possible; every other key could choose something.
        const int key = static_cast<QKeyEvent*>(event)->key();
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
