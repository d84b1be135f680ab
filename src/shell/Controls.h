#pragma once
#include <QString>
#include <functional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// Builders of the windows' controls: each gets its object name (the name the code and the tests
// use) and its place in twips (left, top, width, height) relative to its parent.

template <typename W> W* Named(W* widget, const char* name);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int l, int t,
                        int w, int h);
QRadioButton* MakeOption(QWidget* parent, const char* name, const QString& caption, int l, int t,
                         int w, int h);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int l, int t, int w,
                  int h, bool bold = false);
QLineEdit* MakeTextBox(QWidget* parent, const char* name, int l, int t, int w, int h,
                       bool readOnly = false, bool centred = false);
QComboBox* MakeDropDown(QWidget* parent, const char* name, int l, int t, int w, int h);
QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& caption, int l, int t, int w,
                     int h);
// An etched line: horizontal (HLine) or vertical (VLine).
QFrame* MakeLine(QWidget* parent, const char* name, bool vertical, int l, int t, int w, int h);
// A caption as Qt shows it: a single "&" marks the mnemonic and is not drawn, "&&" is an "&".
// "Settings && &Tools" is "Settings & Tools".
QString ShownCaption(const QString& caption);
// Gives the line edit its clear button when it is first shown.
void EnableClearButtonWhenShown(QLineEdit* edit);
// Gives the window the windows' font (WindowFont, compact for the status window).
void UseWindowFont(QWidget* window, bool compact = false);
// Runs the action once, from the event loop, after the window's first paint has drawn it whole.
// Dropped when the window goes first.
void AfterFirstPaint(QWidget* window, std::function<void()> action);

#include <QObject>

template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
