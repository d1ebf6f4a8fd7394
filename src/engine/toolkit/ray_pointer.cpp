#include "engine/toolkit/ray_pointer.h"
