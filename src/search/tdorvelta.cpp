// Placeholder until built.
#include "search/tdorvelta.h"
