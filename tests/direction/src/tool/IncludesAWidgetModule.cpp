#include "tool/modMain.h"
#include <QtWidgets/QWidget>
