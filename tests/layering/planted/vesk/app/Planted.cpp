#include "vesk/platform/sim/SimScreens.h"
