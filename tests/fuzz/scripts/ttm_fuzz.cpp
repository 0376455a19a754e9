// A frame script from arbitrary member bytes: load, scan, run every page once and as a replay,
// look up tags, unload.
#include <cstdlib>

#include "engine/archive/resource_stream.h"
#include "engine/graphics/graphics.h"
#include "engine/scripts/ttm.h"
#include "script_fuzz_setup.h"

// Feeds the input to the frame script engine as the member FUZZ.TTM and takes it through a whole
// life, from load to unload. Only when the load returns 1 does the script get id 1, have its tags
// scanned and its pages run. The clean-up at the end runs either way. The checks are a current
// script after the scan and a page's jump within range; a failed one aborts the process, which the
// fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScriptFuzzFolder folder("ttm-script");
    WriteScriptFuzzFile("FUZZ.TTM", data, size);
    UpdatePoolInit(100);
    TtmSetLists(nullptr, nullptr);
    TtmSetIslandOffset(static_cast<int16_t>(size % 7), -static_cast<int16_t>(size % 5));
    if (TtmLoad("FUZZ.TTM") == 1) {
        TtmCurrentScript()->id = 1;
        TtmScanTags(1);
        TtmScript* script = TtmCurrentScript();
        if (!script) std::abort();
        TtmSequence* first = TtmSequenceList();
        TtmSequence scratch;
        scratch.scriptId = 1;
        TtmResetSequence(&scratch);
        const int pages = script->pageCount < 64 ? script->pageCount : 64;
        for (int16_t page = 0; page < pages; ++page) {
            for (int replay = 0; replay < 2; ++replay) {
                // With an empty sequence list the pages still run, on the scratch sequence that
                // carries script id 1.
                TtmSequence* seq = first ? first : &scratch;
                seq->replay = static_cast<int16_t>(replay);
                TtmSelect(1);
                TtmBeginSequence(seq);
                Ttm.outputs.sequenceEnded = false;
                Ttm.outputs.pageDelay = -1;
                TtmRunPage(page);
                const int16_t jump = Ttm.outputs.jumpPage;
                // With 3 pages, -1 to 3 pass, the page count itself included.
                if (jump < -1 || jump > script->pageCount) std::abort();
            }
            TtmEndFrame();
            FlushFrameUpdates();
        }
        for (int16_t tag = -1; tag < 8; ++tag) TtmFindTag(tag);
    }
    TtmUnloadAll();
    TiledPictureFree();
    UpdatePoolFree();
    return 0;
}
