#include "utils/ProcessFlag.h"

ProcessFlag isVerboseLogEnabled;
