#include "scenes/Scene.h"
#include "runtime/display/Stage.h"
