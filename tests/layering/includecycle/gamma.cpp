// Includes alpha without being included back: no cycle of its own. Never built.
#include "printing/gamma.h"

#include "printing/alpha.h"
