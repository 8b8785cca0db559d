#include "framework/tnumedit.h"
