#include "runtime/display/Event.h"
