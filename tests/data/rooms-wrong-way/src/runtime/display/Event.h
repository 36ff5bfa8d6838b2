#include "runtime/core/Value.h"
