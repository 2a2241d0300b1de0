#pragma once

#include "vesk/platform/linux/QtScreens.h"
#include <QWidget>
