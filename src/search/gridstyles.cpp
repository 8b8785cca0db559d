// Placeholder until built.
#include "search/gridstyles.h"
