// The other half of the cycle: beta includes alpha back. Never built.
#include "printing/beta.h"

#include "printing/alpha.h"
