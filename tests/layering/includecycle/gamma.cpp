// Includes alpha without being included back: no cycle of its own. Never built.
#include "reportengine/gamma.h"

#include "reportengine/alpha.h"
