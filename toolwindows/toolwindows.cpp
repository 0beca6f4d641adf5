#include "toolwindows/toolwindows.h"
