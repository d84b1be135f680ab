#include "jobs/JobList.h"
#include "panels/GameListModel.h"
