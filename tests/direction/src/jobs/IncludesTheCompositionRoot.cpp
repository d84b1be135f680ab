#include "shell/Dialogs.h"
  #  include "shell/Main.h"
