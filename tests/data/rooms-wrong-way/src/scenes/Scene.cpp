#include "runtime/core/Value.h"
#include "shell/Root.h"
