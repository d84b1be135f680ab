#pragma once
#include <QFont>
#include <QString>

// The two families the windows use, chosen once from what is installed: Tahoma where it is
// there, else DejaVu Sans (Debian's fonts-dejavu-core), else the system's sans-serif; and a
// fixed-pitch family for the activity pane.

// Picks the families; the first call of any function here does it, Main calls it at start.
void ResolveWindowFonts();
// The family every window's text is drawn in.
QString WindowFontFamily();
// The windows' font: Tahoma 8.25, or the stand-in family at the size whose captions take the
// room Tahoma's take, 7.5 (compact: 7, for the status window, whose places are tighter still).
QFont WindowFont(bool compact = false);
// The activity pane's fixed-pitch font (Courier 9.75 where it is installed).
QFont ActivityFont();
