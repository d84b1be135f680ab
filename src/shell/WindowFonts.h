#pragma once
#include <QFont>

// The two fonts of the windows, each resolved once (the first call reads the font database) to
// a family that is installed, so no window pays for matching a family that is not there.

// The windows' font: Tahoma 8.25 where it is installed, else an installed sans-serif family of
// about its metrics a size smaller. Compact is half a point smaller, for the status window,
// whose places leave "When all jobs are complete:" less room than the others give captions.
QFont WindowFont(bool compact = false);
// The activity pane's fixed-pitch font: Courier 9.75, or an installed monospace family.
QFont OutputFont();
