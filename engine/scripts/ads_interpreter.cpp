// The scene-script interpreter: every frame each running scene runs again from its start (or from
// the WHILE that holds it), then every playing sequence runs one page of its frame script.
#include <cstdio>
#include <cstring>

#include "engine/base/clock.h"
#include "engine/base/random.h"
#include "engine/scripts/ads.h"
#include "engine/scripts/ads_internal.h"

using namespace ads_internal;

namespace {

int g_currentScene = -1;  // index into the current script's scenes
uint32_t g_lookups = 0;
uint16_t g_variables[3] = {};

// Nested IF blocks deeper than this end the scene's run for the frame (the block runner recurses
// into each branch).
constexpr int kMaxBlockDepth = 64;

enum class Flow { Next, EndRun, BlockEnd };

constexpr uint16_t kAnd = 0x1420, kOr = 0x1430, kElse = 0x1500, kEndIf = 0x1510, kEndWhile = 0x1520,
                   kRandom = 0x3010, kRandomNothing = 0x3020, kEndRandom = 0x30FF,
                   kEndWord = 0xFFFF;

bool IsWhileTest(uint16_t w) {
    return w >= 0x1010 && w <= 0x1080 && (w & 0x000F) == 0;
}
bool IsIfTest(uint16_t w) {
    return (w >= 0x1310 && w <= 0x1390 && (w & 0x000F) == 0) || w == 0x13A0 || w == 0x13A1 ||
           w == 0x13B0 || w == 0x13B1 || w == 0x13C0 || w == 0x13C1;
}
bool IsTest(uint16_t w) {
    return IsWhileTest(w) || IsIfTest(w);
}

struct Runner {
    AdsScript* script;
    AdsScene* scene;

    uint16_t W(uint32_t i) const { return WordAt(script, i); }
    int16_t S(uint32_t i) const { return static_cast<int16_t>(WordAt(script, i)); }
    // Whether the instruction at i has all its operand words inside the program.
    bool Fits(uint32_t i) const { return i + AdsInstructionWords(W(i)) <= WordCount(script); }
    uint32_t Step(uint32_t i) const { return i + AdsInstructionWords(W(i)); }

    void TraceAt(uint32_t i) const {
        if (!TraceEnabled()) return;
        const AdsOpcodeInfo* info = AdsFindOpcode(W(i));
        char line[160];
        int n = std::snprintf(line, sizeof line, "scene %d: %04X %s", scene->number, W(i),
                              info ? info->name : "?");
        for (int k = 1; info && k <= info->operands; ++k) {
            n += std::snprintf(line + n, sizeof line - n, " %d", S(i + k));
        }
        Trace("%s", line);
    }

    // ---- tests ----
    bool Test(uint32_t& i) {
        const uint16_t w = W(i);
        const int16_t a = S(i + 1), b = S(i + 2);
        const bool fits = Fits(i);
        i = Step(i);
        if (!fits || !IsTest(w)) return false;
        const int kind = (w >> 4) & 0xF;
        if ((w & 0xFF00) == 0x1000 && kind == 8) return scene->loopCounter <= a;
        if ((w & 0xFF00) == 0x1300 && kind >= 8) {
            const uint16_t v = static_cast<uint16_t>(a);
            const uint16_t var = g_variables[w & 1 ? 2 : 1];
            switch (w) {
                case 0x1380:
                    return static_cast<int16_t>(g_variables[0]) <= a;
                case 0x1390:
                    return static_cast<int16_t>(g_variables[0]) >= a;
                case 0x13A0:
                case 0x13A1:
                    return var <= v;
                case 0x13B0:
                case 0x13B1:
                    return var >= v;
                default:
                    return var == v;
            }
        }
        const TtmSequence* seq = LookUp(script, a, b);
        switch (kind) {
            case 1:
                return seq && seq->playMode == kPlayPaused;
            case 2:
                return !seq || seq->playMode != kPlayPaused;
            case 3:
                return !seq || seq->startCount == 0;
            case 4:
                return seq && seq->startCount != 0;
            case 5:
                return seq && seq->playMode == kPlayFinished;
            case 6:
                return !seq || seq->playMode == kPlayIdle || seq->playMode == kPlayFinished;
            default:
                return seq && (seq->playMode == kPlayOnce || seq->playMode == kPlayCount ||
                               seq->playMode == kPlayUntil);
        }
    }

    bool Chain(uint32_t& i) {
        bool value = Test(i);
        while (W(i) == kAnd || W(i) == kOr) {
            const bool isOr = W(i) == kOr;
            i++;
            if (value && isOr) {
                i = Step(i);
                while (W(i) == kAnd || W(i) == kOr) i = Step(i + 1);
                return true;
            }
            if (value || isOr) {
                value = Test(i);
            } else {
                i = Step(i);
            }
        }
        return value;
    }

    void SkipChain(uint32_t& i) const {
        i = Step(i);
        while (W(i) == kAnd || W(i) == kOr) i = Step(i + 1);
    }

    // Steps to the ELSE or END_IF of this level (stopAtElse) or to its END_IF. False when the end
    // word comes first.
    bool SkipToElseOrEndIf(uint32_t& i, bool stopAtElse) const {
        int depth = 0;
        for (;;) {
            const uint16_t w = W(i);
            if (w == kEndWord) return false;
            if (IsTest(w)) {
                if (IsIfTest(w)) depth++;
                SkipChain(i);
                continue;
            }
            if (depth == 0 && (w == kEndIf || (stopAtElse && w == kElse))) return true;
            if (w == kEndIf) depth--;
            i = Step(i);
        }
    }

    // ---- instructions ----
    void Play(uint32_t i, bool fromStart) {
        TtmSequence* seq = LookUp(script, S(i + 1), S(i + 2));
        if (!seq) return;
        const int16_t n = S(i + 3);
        if (fromStart) {
            // A rewind: the first page runs afresh and nothing of the old run is pending.
            seq->currentPage = seq->startPage;
            seq->nextPage = -1;
            seq->replay = 0;
        }
        if (n == 0) {
            seq->playMode = kPlayOnce;
        } else if (n > 0) {
            seq->playMode = kPlayCount;
            seq->repeatCount = static_cast<int16_t>(n - 1);
        } else {
            seq->playMode = kPlayUntil;
            seq->deadline = SceneTicks + static_cast<uint32_t>(-static_cast<int32_t>(n));
        }
        seq->startCount++;
    }

    void MoveInRunOrder(TtmSequence* seq, bool toEnd) {
        TtmSequence** link = &script->sequenceList;
        while (*link && *link != seq) link = &(*link)->next;
        if (!*link) return;
        *link = seq->next;
        seq->next = nullptr;
        if (toEnd) {
            link = &script->sequenceList;
            while (*link) link = &(*link)->next;
            *link = seq;
        } else {
            seq->next = script->sequenceList;
            script->sequenceList = seq;
        }
        TtmSetLists(script->ttmList, script->sequenceList);
    }

    void SetSceneState(int16_t number, int16_t state, bool keepMark) {
        AdsScene* target = FindScene(script, number);
        if (!target) return;
        target->state =
            static_cast<int16_t>(state | (keepMark ? target->state & kAdsFreshMark : 0));
    }

    // Weight of a random alternative.
    int Weight(uint32_t i) const {
        int w = 0;
        switch (W(i)) {
            case 0x2000:
            case 0x2005:
                w = S(i + 4);
                break;
            case kRandomNothing:
                w = S(i + 1);
                break;
            case 0x2010:
            case 0x2015:
            case 0x2020:
            case 0x4000:
            case 0x4010:
                w = S(i + 3);
                break;
            default:
                break;
        }
        return w > 0 ? w : 0;  // a negative weight counts as none
    }

    Flow RunRandom(uint32_t& i, int depth) {
        const uint32_t first = i + 1;
        int32_t sum = 0;
        uint32_t j = first;
        while (W(j) != kEndRandom && W(j) != kEndWord) {
            sum += Weight(j);
            j = Step(j);
        }
        const bool closed = W(j) == kEndRandom;
        if (sum > 0) {
            int32_t r = static_cast<int32_t>(RandomWord() % static_cast<uint32_t>(sum)) + 1;
            for (uint32_t k = first; k < j; k = Step(k)) {
                r -= Weight(k);
                if (r <= 0) {
                    if (W(k) != kRandomNothing) {
                        uint32_t at = k;
                        if (Instruction(at, depth) == Flow::EndRun) return Flow::EndRun;
                    }
                    break;
                }
            }
        }
        if (!closed) return Flow::EndRun;
        i = j + 1;
        return Flow::Next;
    }

    // Runs the instruction at i; moves i on.
    Flow Instruction(uint32_t& i, int depth) {
        const uint16_t w = W(i);
        if (w == kEndWord || !Fits(i)) return Flow::EndRun;
        TraceAt(i);
        if (IsTest(w)) {
            if (depth >= kMaxBlockDepth) return Flow::EndRun;
            const uint32_t at = i;
            const bool value = Chain(i);
            if (IsWhileTest(w)) {
                if (value) {
                    scene->loopCounter++;
                    scene->resume = PointerOf(script, at);
                    Block(i, depth + 1);
                    return Flow::EndRun;
                }
                scene->loopCounter = 0;
                scene->resume = nullptr;
                while (W(i) != kEndWhile) {
                    if (W(i) == kEndWord) return Flow::EndRun;
                    i = Step(i);
                }
                i++;
                return Flow::Next;
            }
            if (value) {
                if (Block(i, depth + 1) == Flow::EndRun) return Flow::EndRun;
            } else {
                if (!SkipToElseOrEndIf(i, true)) return Flow::EndRun;
                if (W(i) == kElse) {
                    i++;
                    if (Block(i, depth + 1) == Flow::EndRun) return Flow::EndRun;
                }
            }
            i++;  // past the END_IF the branch stopped at
            return Flow::Next;
        }
        switch (w) {
            case 0x0001:
            case 0x0005:
                i++;
                return Flow::Next;
            case kElse:
                i++;
                if (!SkipToElseOrEndIf(i, false)) return Flow::EndRun;
                return Flow::BlockEnd;
            case kEndIf:
                return Flow::BlockEnd;
            case kEndWhile:
                return Flow::EndRun;
            case kRandom:
                return RunRandom(i, depth);
            case 0x2000:
            case 0x2005:
                Play(i, w == 0x2000);
                break;
            case 0x2010:
            case 0x2015:
            case 0x2020:
            case 0x4000:
            case 0x4010: {
                TtmSequence* seq = LookUp(script, S(i + 1), S(i + 2));
                if (seq) {
                    if (w == 0x2010) seq->playMode = kPlayIdle;
                    if (w == 0x2015) seq->playMode = kPlayPaused;
                    if (w == 0x2020) TtmResetSequence(seq);
                    if (w == 0x4000 || w == 0x4010) MoveInRunOrder(seq, w == 0x4000);
                }
                break;
            }
            case 0xF000:
                scene->state = kSceneStopped;
                return Flow::EndRun;
            case 0xF010: {
                const int16_t k = S(i + 1);
                AdsScene* target = k == -1 ? scene : FindScene(script, k);
                if (target) target->state = kSceneStopped;
                if (target == scene) return Flow::EndRun;
                break;
            }
            case 0xF200:
                SetSceneState(S(i + 1), kSceneStart, true);
                break;
            case 0xF210:
                SetSceneState(S(i + 1), kSceneStartWithReset, true);
                break;
            default:
                return Flow::EndRun;  // AND, OR, RANDOM_NOTHING out of place, unknown words
        }
        i = Step(i);
        return Flow::Next;
    }

    Flow Block(uint32_t& i, int depth) {
        for (;;) {
            const Flow flow = Instruction(i, depth);
            if (flow != Flow::Next) return flow;
        }
    }
};

// A negative delay counts as none when the next advance time is set.
uint32_t DelayTicks(int16_t delay) {
    return delay > 0 ? static_cast<uint32_t>(delay) : 0;
}

// Advance when due: true when the sequence moved on to another page.
bool AdvanceWhenDue(TtmSequence* seq) {
    const bool due = seq->delay == 0 || seq->nextTime <= SceneTicks;
    if (!due) return false;
    seq->nextTime = SceneTicks + DelayTicks(seq->delay);
    seq->replay = 0;
    if (seq->nextPage != -1) {
        seq->currentPage = seq->nextPage;
        seq->nextPage = -1;
    } else {
        seq->currentPage = static_cast<int16_t>(seq->currentPage + 1);
    }
    return true;
}

bool RunSequence(TtmSequence* seq) {
    TtmSelect(seq->scriptId);
    TtmBeginSequence(seq);
    TtmInterpreterState& st = TtmState();
    st.sequenceEnded = false;
    st.pageDelay = -1;
    st.jumpPage = -1;
    if (!TtmRunPage(seq->currentPage)) {
        seq->nextPage = seq->startPage;
        seq->playMode = kPlayFinished;
        return false;
    }
    seq->replay = 1;
    seq->lastPageRun = seq->currentPage;
    if (st.pageDelay != -1 && st.pageDelay != seq->delay) {
        seq->delay = st.pageDelay;
        seq->nextTime = SceneTicks + DelayTicks(seq->delay);
    }
    if (st.sequenceEnded) {
        seq->nextPage = seq->startPage;
        if (seq->playMode == kPlayCount && seq->repeatCount > 0) {
            if (AdvanceWhenDue(seq)) seq->repeatCount--;
        } else if (seq->playMode == kPlayUntil && seq->deadline != 0) {
            AdvanceWhenDue(seq);
        } else {
            const bool due = seq->delay == 0 || seq->nextTime <= SceneTicks;
            if (due) {
                seq->playMode = kPlayFinished;
                seq->delay = 0;
            }
        }
    } else {
        if (st.jumpPage != -1) {
            seq->nextPage = st.jumpPage;
            // Once stuck, a sequence stays so until it is reset, whatever it jumps to later.
            if (st.jumpPage == seq->currentPage) seq->wentToItself = 1;
        }
        if (seq->playMode != kPlayPaused) AdvanceWhenDue(seq);
    }
    return true;
}

}  // namespace

namespace ads_internal {

uint32_t WordCount(const AdsScript* script) {
    return script->programSize / 2;
}

uint16_t WordAt(const AdsScript* script, uint32_t index) {
    if (index >= WordCount(script)) return kEndWord;
    const uint8_t* p = script->program + 2 * index;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t IndexOf(const AdsScript* script, const uint8_t* pointer) {
    if (!pointer || pointer < script->program) return WordCount(script);
    return static_cast<uint32_t>((pointer - script->program) / 2);
}

const uint8_t* PointerOf(const AdsScript* script, uint32_t index) {
    const uint32_t words = WordCount(script);
    return script->program + 2 * (index < words ? index : words);
}

AdsScene* FindScene(AdsScript* script, int16_t number) {
    for (int k = 0; k < script->sceneCount; ++k) {
        if (script->scenes[k].number == number) return &script->scenes[k];
    }
    return nullptr;
}

TtmSequence* FindSequence(const AdsScript* script, int16_t ttm, int16_t tag) {
    for (TtmSequence* s = script->sequenceList; s; s = s->next) {
        if (s->scriptId == ttm && s->tag == tag) return s;
    }
    return nullptr;
}

TtmSequence* LookUp(AdsScript* script, int16_t ttm, int16_t tag) {
    g_lookups++;
    return FindSequence(script, ttm, tag);
}

}  // namespace ads_internal

void AdsStartScene(int16_t number) {
    AdsScript* script = Current();
    if (!script) return;
    AdsScene* scene = FindScene(script, number);
    if (!scene) return;
    scene->state = static_cast<int16_t>(kSceneStartWithReset | (scene->state & kAdsFreshMark));
    scene->resume = nullptr;
}

int AdsRunFrame() {
    AdoptCurrentLists();
    AdsScript* script = Current();
    if (!script) return 0;
    const int count = script->sceneCount;

    for (int k = 0; k < count; ++k) {
        AdsScene& scene = script->scenes[k];
        if ((scene.state & ~kAdsFreshMark) != kSceneStartWithReset) continue;
        for (TtmSequence** s = scene.sequenceSet; *s; ++s) TtmResetSequence(*s);
    }

    for (int k = 0; k < count; ++k) {
        AdsScene& scene = script->scenes[k];
        uint32_t start = IndexOf(script, scene.codeStart);
        if (scene.state & kAdsFreshMark) {
            scene.state = static_cast<int16_t>(scene.state & ~kAdsFreshMark);
        } else if (scene.rerunStart) {
            start = IndexOf(script, scene.rerunStart);
        }
        if (scene.resume) start = IndexOf(script, scene.resume);
        if (scene.state == kSceneStartWithReset || scene.state == kSceneStart) {
            scene.state = kSceneRunning;
        }
        g_currentScene = k;
        if (scene.state == kSceneRunning) {
            Runner runner{script, &scene};
            runner.Block(start, 0);
        }
    }
    g_currentScene = -1;

    bool drawn = false;
    for (TtmSequence* seq = script->sequenceList; seq; seq = seq->next) {
        seq->lastPageRun = -1;
        const int16_t mode = seq->playMode;
        switch (mode) {
            case kPlayOnce:
            case kPlayCount:
            case kPlayUntil:
            case kPlayPaused:
                if (RunSequence(seq)) drawn = true;
                break;
            case kPlayFinished:
                seq->playMode = kPlayIdle;
                break;
            default:
                break;
        }
        if (mode == kPlayUntil && SceneTicks >= seq->deadline) seq->playMode = kPlayFinished;
    }
    TtmEndFrame();
    return drawn ? 1 : 0;
}

int AdsSceneBusy(int16_t number) {
    AdoptCurrentLists();
    AdsScript* script = Current();
    if (!script) return 0;
    const AdsScene* scene = FindScene(script, number);
    if (!scene) return 0;
    const int16_t state = static_cast<int16_t>(scene->state & ~kAdsFreshMark);
    if (state == kSceneRunning || state == kSceneStart) return 1;
    for (TtmSequence* const* s = scene->sequenceSet; *s; ++s) {
        const int16_t mode = (*s)->playMode;
        const bool active =
            mode == kPlayOnce || mode == kPlayCount || mode == kPlayUntil || mode == kPlayPaused;
        if (active && !(*s)->wentToItself) return 1;
    }
    return 0;
}

TtmSequence* AdsFindSequence(int16_t ttm, int16_t tag) {
    AdoptCurrentLists();
    AdsScript* script = Current();
    return script ? LookUp(script, ttm, tag) : nullptr;
}

uint32_t AdsSequenceLookups() {
    return g_lookups;
}

void AdsSetVariable(int index, uint16_t value) {
    if (index >= 0 && index < 3) g_variables[index] = value;
}
