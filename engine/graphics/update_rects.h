// Update rectangles: pending copies of scene rectangles between surfaces, done at the end of a
// frame (or of a later one). Everything is kept in 8-pixel columns; neighbouring rectangles of one
// list are merged when that wastes at most 20 column-rows.
#pragma once

#include <cstdint>

#include "engine/graphics/surfaces.h"

constexpr int kUpdateListHeads = 20;
constexpr int kUpdatePoolGrowth = 5;
constexpr int kUpdateMergeWaste = 20;  // column-rows a merge may add
constexpr int16_t kUpdateKindCopy = 1;

struct UpdateRect {
    int16_t column = 0;   // left edge in 8-pixel columns
    int16_t y = 0;        // top row in pixels
    int16_t columns = 0;  // width in columns
    int16_t height = 0;   // in pixels
    Surface source = Surface::None;
    Surface destination = Surface::None;
    int16_t kind = kUpdateKindCopy;
    int16_t delay = 0;  // frames still to wait: 0 = at the end of this frame
    uint16_t area = 0;  // columns x height
    UpdateRect* next = nullptr;
};

// Creates the pool with n records (rounded up to a multiple of 5). False when no memory.
bool UpdatePoolInit(int n);
// Releases every list and every block of the pool.
void UpdatePoolFree();

// Queues a copy of (x, y, w, h) from source to destination after `delay` frames: clipped (to
// Draw.clip when clip is on, else to the scene), converted to columns and merged into its list.
// Dropped silently when it is empty, when no record can be had or all 20 list heads hold other
// keys.
void QueueUpdate(int x, int y, int w, int h, Surface source, Surface destination, int delay);
// Performs the due lists in their fixed pair order, then lowers every remaining delay by one.
void FlushFrameUpdates();
// Returns every record of the (source, destination, delay) list to the free list.
void DiscardUpdates(Surface source, Surface destination, int delay);
// True when a queued record of a list with that destination and delay overlaps the rectangle
// (in columns, strictly on all four sides).
bool UpdatePending(int x, int y, int w, int h, Surface destination, int delay);

// The update rule of frame-script drawings: show now and again next frame, and erase from the
// composite surface after showing unless permanent drawing is on.
void MarkDrawn(int x, int y, int w, int h);
// Copies (x, y, w, h) from the composite to the background surface; Draw.source and Draw.target
// stay.
void CommitToBackground(int x, int y, int w, int h);
// Sets the full-refresh flag, commits the whole composite surface to the background and drops the
// pending background-to-composite rectangles of this frame.
void CommitWholeScene();

// Inspection for tests, tools and the benchmark.
const UpdateRect* UpdateListHead(Surface source, Surface destination, int delay);  // null if none
int UpdateListLength(Surface source, Surface destination, int delay);
int UpdateQueuedCount();  // records in all lists
int UpdateFreeCount();    // records on the free list
int UpdatePoolSize();     // records in all blocks
