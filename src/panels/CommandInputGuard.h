#pragma once
#include <QObject>

class QWidget;

// Ignores the user's clicks, keys and wheel turns on the controls it watches while a command
// started from a button is under way (ButtonCommand), so that choosing an option or a list entry
// then starts no second command. The program itself may still change those controls.
class CommandInputGuard : public QObject {
    Q_OBJECT
public:
    explicit CommandInputGuard(QObject* parent = nullptr);

    // Watches the control from now on.
    void Watch(QWidget* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
