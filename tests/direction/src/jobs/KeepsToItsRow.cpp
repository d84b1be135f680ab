// Includes only what a jobs/ source may: its own folder, an allowed folder, one allowed header
// of another folder, a widget module and system headers.
#include "jobs/JobList.h"
#include "tool/modMain.h"
#include "shell/Dialogs.h"
#include <QtWidgets/QWidget>
#include <vector>
