// The base layer's record and its reset.
#include "engine/base/base_state.h"

#include "engine/base/settings.h"

BaseState Base;

void ResetBaseState() {
    // The sound resources are part of the program image and are never released one by one;
    // emptying the table is all there is to free.
    Base = BaseState{};
    ResetSettings();
}
