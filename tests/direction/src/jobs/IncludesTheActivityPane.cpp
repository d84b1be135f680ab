#include "shell/Dialogs.h"
  #  include "shell/ActivityPane.h"
