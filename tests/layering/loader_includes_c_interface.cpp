#include "moduleloader.h"
#include "module/preembarque.h"
