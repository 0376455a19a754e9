// make_scenery MEMBERS_DIR: writes "BACKGRND.BMP", "MRAFT.BMP" and "HOLIDAY.BMP".
// make_scenery --preview OUT_DIR: writes PNG pictures of the island put together as the engine
// builds it (both variants, each breaker phase, raft stages, holidays) over a plain stand-in sea,
// with boxes where the islander stands, for looking at the pieces while drawing them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/scenery/scenery_sheets.h"
#include "engine/island/island.h"
#include "engine/island/walk_tables.h"

namespace {

using namespace scenery;

// Hands the sprites to content::WriteSheetMember and turns a failure into a message on stderr and
// a false result, which main makes exit status 1.
bool WriteSheet(const std::string& dir, const char* name,
                const std::vector<IndexedPicture>& sprites) {
    std::string error;
    if (!content::WriteSheetMember(dir, name, sprites, &error)) {
        std::fprintf(stderr, "make_scenery: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Changes the scene in place, so the order of the calls in Compose decides which piece covers
// which.
void Put(IndexedPicture& scene, const IndexedPicture& sprite, int x, int y) {
    content::Stamp(scene, sprite, x, y);
}

// A sky and sea to look at the pieces on: light sky, a horizon at row 210, sea darkening toward
// the viewer (ordered dithering, as the real screens have).
IndexedPicture StandInSea(bool night) {
    IndexedPicture scene = BlankScene();
    for (int y = 0; y < kSceneHeight; y++) {
        for (int x = 0; x < kSceneWidth; x++) {
            uint8_t color;
            // The last argument grows with the row: at row 209 it is about 0.5 for the night sky
            // and 0.8 for the day sky. It starts again from 0 at the horizon, and the day sea
            // reaches 1 at row 410.
            if (y < 210)
                color = night
                            ? content::DitherPick(x, y, content::kBlack, content::kNavy, y / 420.0)
                            : content::DitherPick(x, y, content::kBlue, content::kAqua, y / 260.0);
            else
                color = night ? content::DitherPick(x, y, content::kNavy, content::kBlack,
                                                    (y - 210) / 300.0)
                              : content::DitherPick(x, y, content::kTeal, content::kBlue,
                                                    (y - 210) / 200.0);
            scene.at(x, y) = color;
        }
    }
    return scene;
}

// The settings of one picture. The variant indexes the position tables (0 or 1), and raftStage
// runs from 0 for no raft to 5 for the rigged one.
struct Preview {
    int variant;
    int phase;  // 0 to 2 for every breaker
    int raftStage;
    int holiday;  // 0 none, 1 to 4
    bool night;
    bool islander;
};

// Paints from back to front: sky and sea, clouds, waves, raft, land, breakers, palm, then the
// marks and the holiday piece. A piece moved in this order changes what hides it.
IndexedPicture Compose(const Preview& p, const std::vector<IndexedPicture>& background,
                       const std::vector<IndexedPicture>& raft,
                       const std::vector<IndexedPicture>& holiday) {
    IndexedPicture scene = StandInSea(p.night);
    Put(scene, background[kLargeCloud], 40, 30);
    Put(scene, background[kMediumCloud], 250, 60);
    Put(scene, background[kSmallCloud], 540, 20);
    for (int k = 0; k < 4; k++) {
        // Three sets of four consecutive sprites, one row each, spaced wider toward the viewer;
        // with k = 3 the last set puts sprite kFirstWaveSprite + 11 at x = 240.
        Put(scene, background[kFirstWaveSprite + k], 40 + k * 30, 260);
        Put(scene, background[kFirstWaveSprite + 4 + k], 40 + k * 40, 330);
        Put(scene, background[kFirstWaveSprite + 8 + k], 60 + k * 60, 420);
    }
    // Stage 5 takes raft[4]; stage 0 must be skipped, as it would index before the first sprite.
    // The raft goes down before the island body, which has to cover its left part.
    if (p.raftStage) Put(scene, raft[p.raftStage - 1], kRaftX[p.variant], kRaftY[p.variant]);
    Put(scene, background[0], kIslandBody.x, kIslandBody.y);
    if (p.variant == 1) {
        Put(scene, background[1], kExtraShore.x, kExtraShore.y);
        Put(scene, background[2], kIslet.x, kIslet.y);
    }
    for (int b = 0; b < kBreakersPerVariant; b++) {
        const IslandElement& breaker = kBreakers[p.variant][b];
        // A negative sprite means an unused slot. It must be tested before the phase is added,
        // since -1 with phase 1 would pick sprite 0, the island body.
        if (breaker.sprite >= 0)
            Put(scene, background[breaker.sprite + p.phase], breaker.x, breaker.y);
    }
    Put(scene, background[kForeShore.sprite], kForeShore.x, kForeShore.y);
    Put(scene, background[kPalmTrunk.sprite], kPalmTrunk.x, kPalmTrunk.y);
    Put(scene, background[kPalmCrown.sprite], kPalmCrown.x, kPalmCrown.y);
    if (p.islander) {
        // Where the islander's feet come: a red mark under each standing place of heading 0,
        // 70 rows below its top.
        for (const WalkSpotFrames& spot : WalkSpotTable()) {
            const WalkFrame& frame = spot.standing[0];
            for (int x = frame.x + 6; x < frame.x + 26; x++)
                scene.at(x, frame.y + 69) = content::kRed;
            // Steps over even offsets 0 to 68, so the dotted line ends just above the red row at
            // offset 69.
            for (int y = frame.y; y < frame.y + 70; y += 2)
                scene.at(frame.x + 16, y) = content::kPink;
        }
    }
    if (p.holiday) {
        // Holidays count from 1 and the table from 0; the sprite number comes from the table
        // entry, not from the holiday number.
        const IslandElement& decoration = kHolidayDecoration[p.holiday - 1];
        Put(scene, holiday[decoration.sprite], decoration.x, decoration.y);
    }
    return scene;
}

// Returns the program's exit status. It stops at the first picture that can't be written, and
// those already written stay in the directory.
int WritePreviews(const std::string& dir, const std::vector<IndexedPicture>& background,
                  const std::vector<IndexedPicture>& raft,
                  const std::vector<IndexedPicture>& holiday) {
    struct Named {
        const char* name;
        Preview preview;
    };
    // Values follow the field order of Preview: variant, phase, raft stage, holiday, night,
    // islander. Together the rows show both variants in each phase, all five raft stages and all
    // four holidays.
    const Named previews[] = {
        {"variant0_phase0", {0, 0, 5, 0, false, true}},
        {"variant0_phase1", {0, 1, 4, 0, false, false}},
        {"variant0_phase2", {0, 2, 3, 0, false, false}},
        {"variant1_phase0", {1, 0, 5, 0, false, true}},
        {"variant1_phase1", {1, 1, 2, 0, false, false}},
        {"variant1_phase2", {1, 2, 1, 0, true, false}},
        {"holiday1", {0, 2, 5, 1, false, false}},
        {"holiday2", {1, 2, 5, 2, true, false}},
        {"holiday3", {0, 2, 5, 3, true, false}},
        {"holiday4", {1, 2, 5, 4, false, false}},
    };
    for (const Named& named : previews) {
        const std::string path = dir + "/" + named.name + ".png";
        if (!WriteScenePng(Compose(named.preview, background, raft, holiday), path)) {
            std::fprintf(stderr, "make_scenery: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool preview = argc == 3 && std::strcmp(argv[1], "--preview") == 0;
    // The argument count is tested first, so argv[1] is compared only when it exists.
    if (!(argc == 2 || preview) || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr,
                     "usage: make_scenery MEMBERS_DIR\n"
                     "       make_scenery --preview OUT_DIR\n"
                     "Draws the island's sprite sheets BACKGRND.BMP, MRAFT.BMP and HOLIDAY.BMP "
                     "into MEMBERS_DIR,\nor pictures of them put together into OUT_DIR.\n");
        return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    std::vector<IndexedPicture> background, raft, holiday;
    std::string error;
    // All three sheets are drawn before anything is written, so a drawing failure leaves no
    // output. The chain stops at the first failure, and error holds that sheet's message.
    if (!BackgroundSheet(&background, &error) || !RaftSheet(&raft, &error) ||
        !HolidaySheet(&holiday, &error)) {
        std::fprintf(stderr, "make_scenery: %s\n", error.c_str());
        return 1;
    }
    if (preview) return WritePreviews(argv[2], background, raft, holiday);
    const std::string dir = argv[1];
    // Writing also stops at the first failure; sheets written before it remain.
    return WriteSheet(dir, "BACKGRND.BMP", background) && WriteSheet(dir, "MRAFT.BMP", raft) &&
                   WriteSheet(dir, "HOLIDAY.BMP", holiday)
               ? 0
               : 1;
}
