#include "jobs/JobList.h"
#include "Program.h"
