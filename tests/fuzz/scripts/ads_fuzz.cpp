// A scene script from arbitrary member bytes over a fixed frame script: load, select, start every
// scene, run frames, ask whether the scenes are busy, unload.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/archive/resource_stream.h"
#include "engine/base/clock.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ads.h"
#include "script_fuzz_setup.h"
#include "tools/script_tools/script_text.h"

namespace {

// Sequences 1 to 4 of "SEQ.TTM" (id 1 in the seeds): pages that end, jump, pause on themselves.
const char* kFrameScript = R"(ttm
pages
code
page 0
    SEQUENCE 1
    PIXEL 1 1
    DELAY 2
page 1
    END_SEQUENCE
page 2
    SEQUENCE 2
    RANDOM_DELAY 0 3
    JUMP 3
page 3
    LABEL 3
    JUMP 3
page 4
    SEQUENCE 3
    CALL 5 5 1
page 5
    SEQUENCE 4
    DELAY 0
)";

void WriteFrameScript() {
    static std::vector<uint8_t> member;
    if (member.empty()) {
        std::string error;
        if (!script_tools::Assemble(kFrameScript, member, error)) std::abort();
    }
    WriteScriptFuzzFile("SEQ.TTM", member.data(), member.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptFuzzFolder folder("ads-script");
    WriteFrameScript();
    WriteScriptFuzzFile("FUZZ.ADS", data, size);
    AdsInit();
    SceneTicks = 0;
    const int slot = AdsLoad("FUZZ.ADS");
    if (slot) {
        if (AdsSelect(slot) != slot) std::abort();
        const AdsScript* script = AdsScriptInSlot(slot);
        if (script->sceneCount > AdsState::kScenes) std::abort();
        for (int k = 0; k < script->sceneCount; ++k) AdsStartScene(script->scenes[k].number);
        for (int frame = 0; frame < 40; ++frame) {
            AdsRunFrame();
            FlushFrameUpdates();
            SceneTicks += 3;
            for (int k = 0; k < script->sceneCount; ++k) AdsSceneBusy(script->scenes[k].number);
            if (frame == 20 && script->sceneCount > 0) AdsStartScene(script->scenes[0].number);
        }
    }
    AdsUnloadAll();
    TtmSystemShutdown();
    TiledPictureFree();
    return 0;
}
