/*
 * Creates the plain controls of the windows and puts off work that should wait until a control or
 * window is on screen. The makers share one path: construct the widget under its parent, which
 * then owns it, set the object name through Named, adjust what the kind of control needs, and
 * place it with PlaceTwips. The two event-filter objects each act once and are children of the
 * widget they watch, so they go with it if their event never comes.
 */
#include "shell/Controls.h"

#include "shell/CaptionFrame.h"
#include "shell/Twips.h"
#include "shell/WindowFonts.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int l, int t,
                        int w, int h) {
    auto* b = Named(new QPushButton(caption, parent), name);
    // Plain push buttons: none becomes the default button that Enter would press.
    b->setAutoDefault(false);
    PlaceTwips(b, l, t, w, h);
    return b;
}

// Qt makes radio buttons with the same parent exclusive of each other, so two independent choices
// need a parent each.
QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, int l, int t,
                         int w, int h) {
    auto* o = Named(new QRadioButton(caption, parent), name);
    PlaceTwips(o, l, t, w, h);
    return o;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int l, int t, int w,
                  int h, bool bold) {
    auto* lbl = Named(new QLabel(caption, parent), name);
    if (bold) {
        // Only the weight changes: the bold font starts as a copy of the label's own, so family
        // and size stay as they were.
        QFont font = lbl->font();
        font.setBold(true);
        lbl->setFont(font);
    }
    PlaceTwips(lbl, l, t, w, h);
    return lbl;
}

QLineEdit* MakeTextBox(QWidget* parent, const char* name, int l, int t, int w, int h, bool readOnly,
                       bool centred) {
    auto* txt = Named(new QLineEdit(parent), name);
    txt->setReadOnly(readOnly);
    if (centred) {
        txt->setAlignment(Qt::AlignCenter);
    }
    PlaceTwips(txt, l, t, w, h);
    return txt;
}

QComboBox* MakeDropDown(QWidget* parent, const char* name, int l, int t, int w, int h) {
    auto* cmb = Named(new QComboBox(parent), name);
    cmb->setEditable(false);
    PlaceTwips(cmb, l, t, w, h);
    return cmb;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, int l, int t, int w,
                     int h) {
    auto* fm = Named(new CaptionFrame(caption, parent), name);
    PlaceTwips(fm, l, t, w, h);
    return fm;
}

QFrame* MakeLine(QWidget* parent, const char* name, bool vertical, int l, int t, int w, int h) {
    auto* ln = Named(new QFrame(parent), name);
    ln->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    ln->setFrameShadow(QFrame::Sunken);
    PlaceTwips(ln, l, t, w, h);
    return ln;
}

namespace {

// Waits for the edit's Show event, then takes itself off and sets the button. It is still inside
// its own eventFilter at that point, hence deleteLater instead of delete.
class ClearButtonOnShow : public QObject {
public:
    explicit ClearButtonOnShow(QLineEdit* edit) : QObject(edit) { edit->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* edit = static_cast<QLineEdit*>(watched);
            edit->removeEventFilter(this);
            edit->setClearButtonEnabled(true);
            deleteLater();
        }
        return false;
    }
};

// The window's paint event comes before its controls paint; the action is posted from it, so it
// runs once the whole paint has ended.
class FirstPaintAction : public QObject {
public:
    FirstPaintAction(QWidget* window, std::function<void()> then)
        : QObject(window), action(std::move(then)) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !posted) {
            posted = true;
            watched->removeEventFilter(this);
            // The call is bound to this object, so it is dropped if the window is destroyed before
            // the event loop gets to it.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The action is moved to a local and deletion is requested first because the
                    // action may destroy the window, and this object with it; nothing here touches
                    // a member after run().
                    const std::function<void()> run = std::move(action);
                    deleteLater();
                    run();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> action;
    bool posted = false;
};

} // namespace

void AfterFirstPaint(QWidget* window, std::function<void()> action) {
    new FirstPaintAction(window, std::move(action));
}

void EnableClearButtonWhenShown(QLineEdit* edit) {
    // An edit already visible may get no further Show event, so it is served at once.
    if (edit->isVisible()) {
        edit->setClearButtonEnabled(true);
    } else {
        new ClearButtonOnShow(edit);
    }
}

void UseWindowFont(QWidget* window, bool compact) { window->setFont(WindowFont(compact)); }

QString ShownCaption(const QString& caption) {
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // "&&" leaves one "&"; a lone "&" only underlines the next letter.
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                shown += QLatin1Char('&');
                // Steps over the second "&" of a pair, so it isn't taken for a mnemonic mark:
                // "A&&&B" gives "A&B", and a lone "&" at the very end is dropped.
                ++i;
            }
            continue;
        }
        shown += caption[i];
    }
    return shown;
}
