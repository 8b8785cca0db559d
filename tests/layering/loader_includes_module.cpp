#include "module/hostblock.h"
