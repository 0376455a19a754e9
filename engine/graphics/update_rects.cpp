// The update-rectangle pool, its 20 lists, merging and the end-of-frame flush.
#include "engine/graphics/update_rects.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "engine/graphics/graphics_internal.h"

using graphics_internal::ListIndex;
using graphics_internal::PoolBlock;

namespace {

// The pool's part of the layer's record.
graphics_internal::UpdatePool& g_pool = graphics_internal::Graphics.updates;

constexpr int kIndexCapacity = ListIndex::kCapacity;
constexpr int kIndexBlock = ListIndex::kBlock;

bool GrowPool(int n) {
    n = (n + kUpdatePoolGrowth - 1) / kUpdatePoolGrowth * kUpdatePoolGrowth;
    if (n <= 0) return true;
    PoolBlock* block = new (std::nothrow) PoolBlock;
    if (!block) return false;
    block->records = new (std::nothrow) UpdateRect[n];
    if (!block->records) {
        delete block;
        return false;
    }
    block->count = n;
    block->next = g_pool.blocks;
    g_pool.blocks = block;
    for (int i = 0; i < n; i++) {
        block->records[i].next = g_pool.free;
        g_pool.free = &block->records[i];
    }
    return true;
}

bool Matches(const UpdateRect* head, Surface source, Surface destination, int delay) {
    return head && head->source == source && head->destination == destination &&
           head->delay == delay;
}

// The list of that key, else (when `create`) the first empty head; -1 when there is none.
int FindHead(Surface source, Surface destination, int delay, bool create) {
    for (int i = 0; i < kUpdateListHeads; i++)
        if (Matches(g_pool.heads[i], source, destination, delay)) return i;
    if (!create) return -1;
    for (int i = 0; i < kUpdateListHeads; i++)
        if (!g_pool.heads[i]) return i;
    return -1;
}

// Every record lies inside the scene (QueueUpdate cuts to it), so columns, rows and areas fit 16
// bits, and so does a bounding area minus a record's own area (never negative).
static_assert(kSceneWidth / 8 * kSceneHeight + kUpdateMergeWaste <= 0xFFFF);

void ClearIndex(int head) {
    g_pool.index[head].count = 0;
    g_pool.index[head].overflow = false;
}

void ReleaseList(int head) {
    UpdateRect* r = g_pool.heads[head];
    while (r) {
        UpdateRect* next = r->next;
        r->next = g_pool.free;
        g_pool.free = r;
        r = next;
    }
    g_pool.heads[head] = nullptr;
    g_pool.lengths[head] = 0;
    ClearIndex(head);
}

// Pixel x and width to 8-pixel columns: the column holding x, and enough columns to reach x + w.
void ToColumns(int x, int w, int* column, int* columns) {
    *column = graphics_internal::FloorDiv8(x);
    *columns = (w + (x - *column * 8) + 7) / 8;
}

// The rectangle being merged, in columns and rows, right and bottom exclusive.
struct Bounds {
    int left, top, right, bottom, area;
};

// Two rectangles merge into their bounding rectangle when that wastes at most 20 column-rows.
inline bool Merges(const Bounds& b, int left, int top, int right, int bottom, int area,
                   Bounds* united) {
    int uLeft = std::min(b.left, left), uTop = std::min(b.top, top);
    int uRight = std::max(b.right, right), uBottom = std::max(b.bottom, bottom);
    int uArea = (uRight - uLeft) * (uBottom - uTop);
    if (area + b.area + kUpdateMergeWaste < uArea) return false;
    *united = Bounds{uLeft, uTop, uRight, uBottom, uArea};
    return true;
}

// The first index from `from` down to `to` whose record merges with `b`, or -1. The test of
// Merges, in 16 bits: the waste of the bounding rectangle over the record, at most b's area + 20.
int FindMerge(const ListIndex& index, const Bounds& b, int from, int to) {
    const auto left = static_cast<uint16_t>(b.left), top = static_cast<uint16_t>(b.top);
    const auto right = static_cast<uint16_t>(b.right), bottom = static_cast<uint16_t>(b.bottom);
    const auto limit = static_cast<uint16_t>(b.area + kUpdateMergeWaste);
    for (int base = from / kIndexBlock * kIndexBlock; base >= 0 && base + kIndexBlock > to;
         base -= kIndexBlock) {
        // A fixed block of plain arithmetic, which the compiler does in vector registers; the
        // slots past the list's end hold old values and are ignored below.
        uint16_t hit[kIndexBlock];
        for (int k = 0; k < kIndexBlock; k++) {
            int i = base + k;
            uint16_t uLeft = std::min(left, index.left[i]), uTop = std::min(top, index.top[i]);
            uint16_t uRight = std::max(right, index.right[i]);
            uint16_t uBottom = std::max(bottom, index.bottom[i]);
            auto united = static_cast<uint16_t>((uRight - uLeft) * (uBottom - uTop));
            auto waste = static_cast<uint16_t>(united - index.area[i]);
            hit[k] = waste <= limit ? 0xFFFF : 0;
        }
        uint64_t any[2];
        std::memcpy(any, hit, sizeof any);
        if (!(any[0] | any[1])) continue;
        for (int k = kIndexBlock - 1; k >= 0; k--) {
            int i = base + k;
            if (hit[k] && i <= from && i >= to) return i;
        }
    }
    return -1;
}

// The merge walk over the arrays: the same records compared in the same order as the walk
// along the links below, which it replaces while the list fits the arrays.
void MergeIndexed(int head, Bounds* b) {
    ListIndex& index = g_pool.index[head];
    int next = index.count - 1;  // the next index the walk compares
    while (index.count > 0) {
        // Round the list once from `next`: down to the tail, then from the head back to `next`.
        int found = FindMerge(index, *b, next, 0);
        if (found < 0 && next + 1 < index.count)
            found = FindMerge(index, *b, index.count - 1, next + 1);
        if (found < 0) return;
        Merges(*b, index.left[found], index.top[found], index.right[found], index.bottom[found],
               index.area[found], b);
        UpdateRect* r = index.records[found];
        if (found + 1 < index.count)
            index.records[found + 1]->next = r->next;
        else
            g_pool.heads[head] = r->next;
        r->next = g_pool.free;
        g_pool.free = r;
        g_pool.lengths[head]--;
        int after = index.count - found - 1;
        std::copy_n(index.left + found + 1, after, index.left + found);
        std::copy_n(index.top + found + 1, after, index.top + found);
        std::copy_n(index.right + found + 1, after, index.right + found);
        std::copy_n(index.bottom + found + 1, after, index.bottom + found);
        std::copy_n(index.area + found + 1, after, index.area + found);
        std::copy_n(index.records + found + 1, after, index.records + found);
        index.count--;
        next = found > 0 ? found - 1 : index.count - 1;
    }
}

// Walks the list round and round, merging records into `b`, until every remaining record has
// been compared with the rectangle as it stands after the last merge.
void MergeLinked(int head, Bounds* b) {
    int remaining = g_pool.lengths[head];
    int sinceMerge = 0;
    UpdateRect* prev = nullptr;
    UpdateRect* r = g_pool.heads[head];
    while (remaining > 0 && sinceMerge < remaining) {
        if (!r) {
            prev = nullptr;
            r = g_pool.heads[head];
        }
        UpdateRect* next = r->next;
        if (Merges(*b, r->column, r->y, r->column + r->columns, r->y + r->height, r->area, b)) {
            if (prev)
                prev->next = next;
            else
                g_pool.heads[head] = next;
            r->next = g_pool.free;
            g_pool.free = r;
            remaining--;
            g_pool.lengths[head]--;
            sinceMerge = 0;
        } else {
            sinceMerge++;
            prev = r;
        }
        r = next;
    }
}

// Merges the list's records into `fresh`, then puts `fresh` at the head of the list.
void MergeAndInsert(int head, UpdateRect* fresh) {
    Bounds b{fresh->column, fresh->y, fresh->column + fresh->columns, fresh->y + fresh->height,
             fresh->area};
    ListIndex& index = g_pool.index[head];
    if (index.overflow)
        MergeLinked(head, &b);
    else
        MergeIndexed(head, &b);
    fresh->column = static_cast<int16_t>(b.left);
    fresh->y = static_cast<int16_t>(b.top);
    fresh->columns = static_cast<int16_t>(b.right - b.left);
    fresh->height = static_cast<int16_t>(b.bottom - b.top);
    fresh->area = static_cast<uint16_t>(b.area);
    fresh->next = g_pool.heads[head];
    g_pool.heads[head] = fresh;
    g_pool.lengths[head]++;
    if (index.overflow) return;
    if (index.count == kIndexCapacity) {
        index.overflow = true;
        return;
    }
    int i = index.count++;
    index.left[i] = static_cast<uint16_t>(b.left);
    index.top[i] = static_cast<uint16_t>(b.top);
    index.right[i] = static_cast<uint16_t>(b.right);
    index.bottom[i] = static_cast<uint16_t>(b.bottom);
    index.area[i] = static_cast<uint16_t>(b.area);
    index.records[i] = fresh;
}

}  // namespace

bool UpdatePoolInit(int n) {
    return GrowPool(n);
}

void UpdatePoolFree() {
    while (g_pool.blocks) {
        PoolBlock* next = g_pool.blocks->next;
        delete[] g_pool.blocks->records;
        delete g_pool.blocks;
        g_pool.blocks = next;
    }
    g_pool.free = nullptr;
    std::fill(std::begin(g_pool.heads), std::end(g_pool.heads), nullptr);
    std::fill(std::begin(g_pool.lengths), std::end(g_pool.lengths), 0);
    for (int i = 0; i < kUpdateListHeads; i++) ClearIndex(i);
}

void QueueUpdate(int x, int y, int w, int h, Surface source, Surface destination, int delay) {
    // A negative delay would never come due; it means "now".
    if (delay < 0) delay = 0;
    int head = FindHead(source, destination, delay, true);
    if (head < 0) return;

    int left = 0, top = 0, right = kSceneWidth - 1, bottom = kSceneHeight - 1;
    if (Draw.clip.on) {
        left = Draw.clip.left;
        top = Draw.clip.top;
        right = Draw.clip.right;
        bottom = Draw.clip.bottom;
    }
    if (x > right || x + w < left || y > bottom || y + h < top) return;
    // Cut to the clip rectangle, and always to the scene: the surfaces end there.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, kSceneWidth - 1);
    bottom = std::min(bottom, kSceneHeight - 1);
    int x1 = std::min(x + w, right + 1), y1 = std::min(y + h, bottom + 1);
    x = std::max(x, left);
    y = std::max(y, top);
    w = x1 - x;
    h = y1 - y;
    if (w <= 0 || h <= 0) return;

    int column, columns;
    ToColumns(x, w, &column, &columns);
    if (columns <= 0) return;

    if (!g_pool.free && !GrowPool(kUpdatePoolGrowth)) return;
    UpdateRect* fresh = g_pool.free;
    g_pool.free = fresh->next;
    fresh->column = static_cast<int16_t>(column);
    fresh->y = static_cast<int16_t>(y);
    fresh->columns = static_cast<int16_t>(columns);
    fresh->height = static_cast<int16_t>(h);
    fresh->source = source;
    fresh->destination = destination;
    fresh->kind = kUpdateKindCopy;
    fresh->delay = static_cast<int16_t>(delay);
    fresh->area = static_cast<uint16_t>(columns * h);
    fresh->next = nullptr;

    MergeAndInsert(head, fresh);
}

void FlushFrameUpdates() {
    // Composite rectangles reach the window before the background restores them, so the screen
    // always gets a whole picture.
    static constexpr Surface kOrder[6][2] = {
        {Surface::Composite, Surface::Front},      {Surface::Background, Surface::Composite},
        {Surface::Front, Surface::Background},     {Surface::Front, Surface::Composite},
        {Surface::Composite, Surface::Background}, {Surface::Background, Surface::Front},
    };
    Surface savedSource = Draw.source, savedTarget = Draw.target;
    for (const auto& pair : kOrder) {
        int head = FindHead(pair[0], pair[1], 0, false);
        if (head < 0) continue;
        Draw.source = pair[0];
        Draw.target = pair[1];
        for (const UpdateRect* r = g_pool.heads[head]; r; r = r->next)
            CopyRect(r->column * 8, r->y, r->columns * 8, r->height);
        ReleaseList(head);
    }
    Draw.source = savedSource;
    Draw.target = savedTarget;
    for (int i = 0; i < kUpdateListHeads; i++) {
        // A due list of a surface onto itself copies nothing; do not let it hold a head forever.
        if (g_pool.heads[i] && g_pool.heads[i]->delay <= 0) {
            ReleaseList(i);
            continue;
        }
        for (UpdateRect* r = g_pool.heads[i]; r; r = r->next) r->delay--;
    }
}

void DiscardUpdates(Surface source, Surface destination, int delay) {
    int head = FindHead(source, destination, delay, false);
    if (head >= 0) ReleaseList(head);
}

bool UpdatePending(int x, int y, int w, int h, Surface destination, int delay) {
    int column, columns;
    ToColumns(x, w, &column, &columns);
    for (const UpdateRect* head : g_pool.heads) {
        if (!head || head->destination != destination || head->delay != delay) continue;
        for (const UpdateRect* r = head; r; r = r->next) {
            if (r->column < column + columns && column < r->column + r->columns && r->y < y + h &&
                y < r->y + r->height)
                return true;
        }
    }
    return false;
}

void MarkDrawn(int x, int y, int w, int h) {
    QueueUpdate(x, y, w, h, Surface::Composite, Surface::Front, 0);
    QueueUpdate(x, y, w, h, Surface::Composite, Surface::Front, 1);
    if (!Draw.permanentDrawing) QueueUpdate(x, y, w, h, Surface::Background, Surface::Composite, 0);
}

void CommitToBackground(int x, int y, int w, int h) {
    graphics_internal::CopyBetween(Surface::Composite, Surface::Background, x, y, w, h);
}

void CommitWholeScene() {
    Draw.fullRefresh = true;
    CommitToBackground(0, 0, kSceneWidth, kSceneHeight);
    DiscardUpdates(Surface::Background, Surface::Composite, 0);
}

const UpdateRect* UpdateListHead(Surface source, Surface destination, int delay) {
    int head = FindHead(source, destination, delay, false);
    return head < 0 ? nullptr : g_pool.heads[head];
}

int UpdateListLength(Surface source, Surface destination, int delay) {
    int head = FindHead(source, destination, delay, false);
    return head < 0 ? 0 : g_pool.lengths[head];
}

int UpdateQueuedCount() {
    int n = 0;
    for (int length : g_pool.lengths) n += length;
    return n;
}

int UpdateFreeCount() {
    int n = 0;
    for (const UpdateRect* r = g_pool.free; r; r = r->next) n++;
    return n;
}

int UpdatePoolSize() {
    int n = 0;
    for (const PoolBlock* b = g_pool.blocks; b; b = b->next) n += b->count;
    return n;
}
