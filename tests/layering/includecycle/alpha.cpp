// Half of a two-file include cycle: the cycle check must find and name it. Never built.
#include "reportengine/alpha.h"

#include "reportengine/beta.h"
