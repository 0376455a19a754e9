#include "engine/frame/frame.h"  // points up: the check must refuse it
