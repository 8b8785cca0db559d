// Half of a two-file include cycle: the cycle check must find and name it. Never built.
#include "printing/alpha.h"

#include "printing/beta.h"
