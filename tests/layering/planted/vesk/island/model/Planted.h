#pragma once

#include "vesk/island/views/PillView.h"
