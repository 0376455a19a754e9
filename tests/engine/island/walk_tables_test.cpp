// The walk's tables on their own: every walk can reach its destination, every leg starts and ends
// where the tables say, and the turn and leg decisions behave as the walking step relies on.
#include "engine/island/walk_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/base/random.h"

namespace walk_test {
namespace {

// A frame is next to a spot when it lies within this many pixels of the spot's standing frame on
// both axes. The hand-drawn legs start and end a few pixels off the standing pictures, which is
// what makes a distance and not equality the right test; it is far below the distance between
// two spots, which the test below holds to.
constexpr int kNextTo = 10;

bool NextTo(const WalkFrame& frame, const WalkFrame& standing) {
    return std::abs(frame.x - standing.x) <= kNextTo && std::abs(frame.y - standing.y) <= kNextTo;
}

// Every leg that some draw r in 0 to 99 takes from this list.
std::vector<const WalkLeg*> TakenLegs(std::span<const WalkChoice> choices) {
    std::set<int16_t> entries;
    for (int16_t r = 0; r < 100; ++r) {
        const int16_t entry = WalkChoiceFor(choices, r);
        if (entry >= 0) entries.insert(entry);
    }
    std::vector<const WalkLeg*> legs;
    for (int16_t entry : entries) legs.push_back(WalkFindLeg(choices[entry].leg));
    return legs;
}

// Spots where he may stand during a walk along `route`: its start and every spot a leg it can
// take leads to.
std::set<int16_t> SpotsOnTheWay(const WalkRoute& route) {
    std::set<int16_t> seen = {route.start};
    std::vector<int16_t> open = {route.start};
    while (!open.empty()) {
        const int16_t spot = open.back();
        open.pop_back();
        if (spot == route.destination) continue;
        for (const WalkLeg* leg : TakenLegs(route.ChoicesAt(spot))) {
            if (leg != nullptr && seen.insert(leg->endSpot).second) open.push_back(leg->endSpot);
        }
    }
    return seen;
}

TEST(WalkTables, HaveEverySpotLegAndRoute) {
    EXPECT_EQ(WalkSpotTable().size(), 6u);
    EXPECT_EQ(WalkLegTable().size(), 22u);
    ASSERT_EQ(WalkRouteTable().size(), 30u);
    for (int16_t start = 1; start <= kWalkSpotCount; ++start) {
        for (int16_t destination = 1; destination <= kWalkSpotCount; ++destination) {
            const WalkRoute* route = WalkFindRoute(start, destination);
            if (start == destination) {
                EXPECT_EQ(route, nullptr);
                continue;
            }
            ASSERT_NE(route, nullptr) << start << " to " << destination;
            EXPECT_EQ(route->start, start);
            EXPECT_EQ(route->destination, destination);
            EXPECT_TRUE(route->ChoicesAt(destination).empty()) << start << " to " << destination;
            for (int16_t spot = 1; spot <= kWalkSpotCount; ++spot) {
                for (const WalkChoice& choice : route->ChoicesAt(spot)) {
                    EXPECT_NE(WalkFindLeg(choice.leg), nullptr) << "leg " << choice.leg;
                }
            }
        }
    }
    // "Any spot" and spots off the island have no row, no frames.
    EXPECT_EQ(WalkFindRoute(0, 3), nullptr);
    EXPECT_EQ(WalkFindRoute(3, 0), nullptr);
    EXPECT_EQ(WalkFindRoute(7, 3), nullptr);
    EXPECT_EQ(WalkStandingFrame(0, 0), nullptr);
    EXPECT_EQ(WalkTurningFrame(7, 0), nullptr);
    EXPECT_EQ(WalkFindLeg(5), nullptr);
}

TEST(WalkTables, LegsHaveTheirFramesAndSprites) {
    const struct {
        int16_t leg;
        int16_t frames;
        WalkFrame first;
        WalkFrame last;
    } cases[] = {
        {1, 16, {Mirrored(19), 306, 238}, {Mirrored(22), 390, 213}},
        {11, 32, {Mirrored(4), 503, 233}, {Mirrored(2), 289, 243}},
        {18, 10, {Mirrored(28), 481, 218}, {Mirrored(25), 521, 232}},
        {24, 24, {Mirrored(28), 396, 212}, {8, 519, 231}},
        {31, 5, {Mirrored(11), 441, 221}, {Mirrored(22), 476, 219}},
    };
    for (const auto& expected : cases) {
        const WalkLeg* leg = WalkFindLeg(expected.leg);
        ASSERT_NE(leg, nullptr) << expected.leg;
        ASSERT_EQ(leg->frameCount, expected.frames) << expected.leg;
        const WalkFrame& first = leg->frames[0];
        const WalkFrame& last = leg->frames[leg->frameCount - 1];
        EXPECT_EQ(first.sprite, expected.first.sprite) << expected.leg;
        EXPECT_EQ(first.x, expected.first.x) << expected.leg;
        EXPECT_EQ(last.sprite, expected.last.sprite) << expected.leg;
        EXPECT_EQ(last.y, expected.last.y) << expected.leg;
        EXPECT_TRUE(leg->frames[leg->frameCount].IsEnd()) << expected.leg;
    }
    // Sprite 0 drawn mirrored is a picture, not the end of a list.
    const WalkFrame* standing = WalkStandingFrame(1, 2);
    EXPECT_FALSE(standing->IsEnd());
    EXPECT_TRUE(standing->IsMirrored());
    EXPECT_EQ(standing->SpriteNumber(), 0);
    // Headings wrap round the circle.
    EXPECT_EQ(WalkStandingFrame(3, 9), WalkStandingFrame(3, 1));
    EXPECT_EQ(WalkTurningFrame(3, -1), WalkTurningFrame(3, 7));
}

// "Next to" must name one spot only.
TEST(WalkTables, SpotsLieFartherApartThanNextTo) {
    for (int16_t spot = 1; spot <= kWalkSpotCount; ++spot) {
        for (int16_t other = 1; other <= kWalkSpotCount; ++other) {
            if (other == spot) continue;
            for (int16_t heading = 0; heading < kWalkHeadingCount; ++heading) {
                const WalkFrame& here = *WalkStandingFrame(spot, heading);
                const WalkFrame& there = *WalkStandingFrame(other, heading);
                const int apart = std::max(std::abs(here.x - there.x), std::abs(here.y - there.y));
                EXPECT_GT(apart, 2 * kNextTo) << spot << " and " << other;
            }
        }
    }
}

// Each leg listed at a spot begins next to that spot's standing frame for the leg's start heading,
// and leaves him next to the standing frame of its end spot for its end heading, so that the
// walk never jumps when a leg begins or ends.
TEST(WalkTables, EveryListedLegBeginsAtItsSpotAndEndsAtItsEndSpot) {
    std::set<int16_t> listed;
    for (const WalkRoute& route : WalkRouteTable()) {
        for (int16_t spot = 1; spot <= kWalkSpotCount; ++spot) {
            for (const WalkChoice& choice : route.ChoicesAt(spot)) {
                const WalkLeg* leg = WalkFindLeg(choice.leg);
                ASSERT_NE(leg, nullptr);
                listed.insert(leg->number);
                EXPECT_NE(leg->endSpot, spot) << "leg " << leg->number;
                EXPECT_TRUE(NextTo(leg->frames[0], *WalkStandingFrame(spot, leg->startHeading)))
                    << "leg " << leg->number << " listed at spot " << spot << " in " << route.start
                    << " to " << route.destination;
                EXPECT_TRUE(NextTo(leg->frames[leg->frameCount - 1],
                                   *WalkStandingFrame(leg->endSpot, leg->endHeading)))
                    << "leg " << leg->number;
            }
        }
    }
    // Every leg but one is taken by some walk. Leg 24 (spot 5 to spot 3) is drawn and starts and
    // ends where it should, but no row lists it: a walk from 5 toward 3 goes by leg 23, 25 or 26.
    std::set<int16_t> unlisted;
    for (const WalkLeg& leg : WalkLegTable()) {
        if (listed.count(leg.number) == 0) unlisted.insert(leg.number);
    }
    EXPECT_EQ(unlisted, (std::set<int16_t>{24}));
    const WalkLeg* unused = WalkFindLeg(24);
    EXPECT_TRUE(NextTo(unused->frames[0], *WalkStandingFrame(5, unused->startHeading)));
    EXPECT_TRUE(NextTo(unused->frames[unused->frameCount - 1],
                       *WalkStandingFrame(unused->endSpot, unused->endHeading)));
}

// Every draw r in 0 to 99 takes a leg from every list, so a walking step never comes away empty.
TEST(WalkTables, EveryDrawTakesALeg) {
    for (const WalkRoute& route : WalkRouteTable()) {
        for (int16_t spot = 1; spot <= kWalkSpotCount; ++spot) {
            const std::span<const WalkChoice> choices = route.ChoicesAt(spot);
            if (choices.empty()) continue;
            for (int16_t r = 0; r < 100; ++r) {
                EXPECT_GE(WalkChoiceFor(choices, r), 0)
                    << route.start << " to " << route.destination << " at " << spot << " r " << r;
            }
        }
    }
}

// From every spot he may stand on during a walk, the walk's row lists legs, and following them
// leg by leg can reach the destination (the walk may wander in a loop for a while, but it never
// ends up where the destination is out of reach).
TEST(WalkTables, EveryWalkCanReachItsDestination) {
    for (const WalkRoute& route : WalkRouteTable()) {
        for (int16_t spot : SpotsOnTheWay(route)) {
            if (spot == route.destination) continue;
            EXPECT_FALSE(route.ChoicesAt(spot).empty())
                << route.start << " to " << route.destination << " at " << spot;
            WalkRoute fromHere = route;
            fromHere.start = spot;
            EXPECT_EQ(SpotsOnTheWay(fromHere).count(route.destination), 1u)
                << route.start << " to " << route.destination << " from " << spot;
        }
    }
}

// Walked with real draws, every walk from every spot arrives, and soon: as a walking step runs
// it, one leg after another from the row chosen at the start.
TEST(WalkTables, WalksFromEverySpotArrive) {
    RandomRestart();
    for (const WalkRoute& route : WalkRouteTable()) {
        for (int16_t from = 1; from <= kWalkSpotCount; ++from) {
            for (int walk = 0; walk < 20; ++walk) {
                int16_t spot = from;
                int legs = 0;
                while (spot != route.destination && legs < 40) {
                    const WalkLeg* leg = WalkChooseLeg(route, spot);
                    ASSERT_NE(leg, nullptr)
                        << route.start << " to " << route.destination << " at " << spot;
                    spot = leg->endSpot;
                    ++legs;
                }
                EXPECT_EQ(spot, route.destination)
                    << route.start << " to " << route.destination << " from " << from;
            }
        }
    }
}

// Two rows list nothing at spot 2, which their walks never pass; if he ever stood there on such a
// walk, the legs of the row from spot 2 lead him on instead of leaving him waiting for ever.
TEST(WalkTables, ASpotTheRowDoesNotListTakesTheRowFromThere) {
    for (const auto& [start, destination] : {std::pair<int16_t, int16_t>{5, 6}, {6, 5}}) {
        const WalkRoute* route = WalkFindRoute(start, destination);
        ASSERT_NE(route, nullptr);
        ASSERT_TRUE(route->ChoicesAt(2).empty());
        EXPECT_EQ(SpotsOnTheWay(*route).count(2), 0u);
        RandomRestart();
        const WalkLeg* leg = WalkChooseLeg(*route, 2);
        ASSERT_NE(leg, nullptr);
        RandomRestart();
        EXPECT_EQ(leg, WalkChooseLeg(*WalkFindRoute(2, destination), 2));
    }
    // At the destination there is nothing to take and nothing is drawn.
    RandomRestart();
    const uint16_t firstWord = RandomWord();
    RandomRestart();
    EXPECT_EQ(WalkChooseLeg(*WalkFindRoute(1, 3), 3), nullptr);
    EXPECT_EQ(RandomWord(), firstWord);
}

TEST(WalkTables, AWalkFromOneTowardThreeGoesOnFromFourByLegEighteen) {
    const WalkRoute* route = WalkFindRoute(1, 3);
    ASSERT_NE(route, nullptr);
    const std::span<const WalkChoice> atFour = route->ChoicesAt(4);
    for (int16_t r = 0; r < 100; ++r) {
        const int16_t entry = WalkChoiceFor(atFour, r);
        ASSERT_GE(entry, 0);
        EXPECT_EQ(atFour[entry].leg, 18) << "r " << r;
    }
    RandomRestart();
    for (int draw = 0; draw < 50; ++draw) {
        const WalkLeg* leg = WalkChooseLeg(*route, 4);
        ASSERT_NE(leg, nullptr);
        EXPECT_EQ(leg->number, 18);
    }
    const WalkLeg* eighteen = WalkFindLeg(18);
    EXPECT_EQ(eighteen->endSpot, 3);
    EXPECT_EQ(eighteen->frameCount, 10);
}

// Percentages are taken in order; r = 0 goes to the first entry, and a running sum past 100
// leaves the entries after it untaken.
TEST(WalkTables, ChoicesAreTakenByRunningSum) {
    const WalkChoice choices[] = {{1, 25}, {2, 50}, {3, 25}};
    const struct {
        int16_t r;
        int16_t entry;
    } cases[] = {{0, 0}, {25, 0}, {26, 1}, {75, 1}, {76, 2}, {99, 2}};
    for (const auto& expected : cases) {
        EXPECT_EQ(WalkChoiceFor(choices, expected.r), expected.entry) << "r " << expected.r;
    }
    const WalkChoice shortList[] = {{1, 40}};
    EXPECT_EQ(WalkChoiceFor(shortList, 41), -1);
    EXPECT_EQ(WalkChoiceFor({}, 0), -1);

    // 1 to 5 at spot 1: 16 + 17 + 34 + 33 already make 100, so leg 1's two entries never come.
    const std::span<const WalkChoice> overfull = WalkFindRoute(1, 5)->ChoicesAt(1);
    ASSERT_EQ(overfull.size(), 6u);
    for (const WalkLeg* leg : TakenLegs(overfull)) EXPECT_NE(leg->number, 1);
    EXPECT_EQ(TakenLegs(overfull).size(), 4u);
}

// For every pair of headings: he turns the short way, one step per call, and draws a word only
// when the two headings are opposite.
TEST(WalkTurn, TakesTheShortWayAndDrawsOnlyWhenOpposite) {
    for (int16_t from = 0; from < kWalkHeadingCount; ++from) {
        for (int16_t to = 0; to < kWalkHeadingCount; ++to) {
            const int apart = std::abs(from - to);
            const int shortest = std::min(apart, kWalkHeadingCount - apart);
            RandomRestart();
            const uint16_t firstWord = RandomWord();
            const uint16_t secondWord = RandomWord();
            RandomRestart();
            int16_t heading = from;
            int steps = 0;
            while (heading != to && steps < 8) {
                heading = WalkTurnStep(heading, to);
                ++steps;
            }
            EXPECT_EQ(steps, shortest) << from << " to " << to;
            EXPECT_EQ(WalkTurnDirection(to, to), 0);
            // Only the first step of an opposite turn draws; after it the way is short.
            EXPECT_EQ(RandomWord(), shortest == 4 ? secondWord : firstWord) << from << " to " << to;
        }
    }
}

TEST(WalkTurn, FromOneToThreeGoesUpTwice) {
    EXPECT_EQ(WalkTurnDirection(1, 3), 1);
    EXPECT_EQ(WalkTurnStep(1, 3), 2);
    EXPECT_EQ(WalkTurnStep(2, 3), 3);
    // And round through 0 where that is shorter.
    EXPECT_EQ(WalkTurnStep(7, 1), 0);
    EXPECT_EQ(WalkTurnStep(0, 6), 7);
    EXPECT_EQ(WalkTurnStep(3, 1), 2);
}

// From 0 to 4 either way is as short; the low bit of a fresh word picks it (1: down).
TEST(WalkTurn, FromZeroToFourGoesEitherWayByTheLowBit) {
    RandomRestart();
    std::set<int16_t> seen;
    for (int draw = 0; draw < 64; ++draw) {
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();
        const uint16_t word = RandomWord();
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();
        const int16_t direction = WalkTurnDirection(0, 4);
        EXPECT_EQ(direction, (word & 1) != 0 ? -1 : 1) << "draw " << draw;
        seen.insert(direction);
        RandomRestart();
        for (int skip = 0; skip < draw; ++skip) RandomWord();
        EXPECT_EQ(WalkTurnStep(0, 4), direction == -1 ? 7 : 1);
    }
    EXPECT_EQ(seen, (std::set<int16_t>{-1, 1}));
    // From 4 to 0 alike.
    RandomRestart();
    const uint16_t word = RandomWord();
    RandomRestart();
    EXPECT_EQ(WalkTurnStep(4, 0), (word & 1) != 0 ? 3 : 5);
}

}  // namespace
}  // namespace walk_test
