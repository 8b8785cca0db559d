// The other half of the cycle: beta includes alpha back. Never built.
#include "reportengine/beta.h"

#include "reportengine/alpha.h"
