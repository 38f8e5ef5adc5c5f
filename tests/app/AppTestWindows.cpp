// The stand-in windows' meta-objects are made here.
#include "AppTestWindows.h"
