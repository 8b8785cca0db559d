// Placeholder until built.
#include "search/tkvpesquisa.h"
