// The update-rectangle pool, its 20 lists, merging and the end-of-frame flush.
#include "engine/graphics/update_rects.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "engine/graphics/graphics_internal.h"

namespace {

struct PoolBlock {
    PoolBlock* next = nullptr;
    UpdateRect* records = nullptr;
    int count = 0;
};

PoolBlock* gBlocks = nullptr;
UpdateRect* gFree = nullptr;
UpdateRect* gHeads[kUpdateListHeads] = {};
int gLengths[kUpdateListHeads] = {};  // records in each list, so a merge walk needs no count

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
    block->next = gBlocks;
    gBlocks = block;
    for (int i = 0; i < n; i++) {
        block->records[i].next = gFree;
        gFree = &block->records[i];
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
        if (Matches(gHeads[i], source, destination, delay)) return i;
    if (!create) return -1;
    for (int i = 0; i < kUpdateListHeads; i++)
        if (!gHeads[i]) return i;
    return -1;
}

void ReleaseList(int head) {
    UpdateRect* r = gHeads[head];
    while (r) {
        UpdateRect* next = r->next;
        r->next = gFree;
        gFree = r;
        r = next;
    }
    gHeads[head] = nullptr;
    gLengths[head] = 0;
}

// Pixel x and width to 8-pixel columns: the column holding x, and enough columns to reach x + w.
void ToColumns(int x, int w, int* column, int* columns) {
    *column = graphics_detail::FloorDiv8(x);
    *columns = (w + (x - *column * 8) + 7) / 8;
}

// Walks the list round and round, merging records into `fresh`, until every remaining record has
// been compared with the rectangle as it stands after the last merge. Two rectangles merge into
// their bounding rectangle when that wastes at most 20 column-rows.
void MergeInto(int head, UpdateRect* fresh) {
    int left = fresh->column, top = fresh->y;
    int right = left + fresh->columns, bottom = top + fresh->height;
    int area = fresh->area;
    int remaining = gLengths[head];
    int sinceMerge = 0;
    UpdateRect* prev = nullptr;
    UpdateRect* r = gHeads[head];
    while (remaining > 0 && sinceMerge < remaining) {
        if (!r) {
            prev = nullptr;
            r = gHeads[head];
        }
        UpdateRect* next = r->next;
        int uLeft = std::min<int>(left, r->column), uTop = std::min<int>(top, r->y);
        int uRight = std::max<int>(right, r->column + r->columns);
        int uBottom = std::max<int>(bottom, r->y + r->height);
        int united = (uRight - uLeft) * (uBottom - uTop);
        if (r->area + area + kUpdateMergeWaste >= united) {
            left = uLeft;
            top = uTop;
            right = uRight;
            bottom = uBottom;
            area = united;
            if (prev)
                prev->next = next;
            else
                gHeads[head] = next;
            r->next = gFree;
            gFree = r;
            remaining--;
            gLengths[head]--;
            sinceMerge = 0;
        } else {
            sinceMerge++;
            prev = r;
        }
        r = next;
    }
    fresh->column = static_cast<int16_t>(left);
    fresh->y = static_cast<int16_t>(top);
    fresh->columns = static_cast<int16_t>(right - left);
    fresh->height = static_cast<int16_t>(bottom - top);
    fresh->area = static_cast<uint16_t>(area);
}

}  // namespace

bool UpdatePoolInit(int n) {
    return GrowPool(n);
}

void UpdatePoolFree() {
    while (gBlocks) {
        PoolBlock* next = gBlocks->next;
        delete[] gBlocks->records;
        delete gBlocks;
        gBlocks = next;
    }
    gFree = nullptr;
    std::fill(std::begin(gHeads), std::end(gHeads), nullptr);
    std::fill(std::begin(gLengths), std::end(gLengths), 0);
}

void QueueUpdate(int x, int y, int w, int h, Surface source, Surface destination, int delay) {
    // A negative delay would never come due; it means "now".
    if (delay < 0) delay = 0;
    int head = FindHead(source, destination, delay, true);
    if (head < 0) return;

    int left = 0, top = 0, right = kSceneWidth - 1, bottom = kSceneHeight - 1;
    if (ClipRect.on) {
        left = ClipRect.left;
        top = ClipRect.top;
        right = ClipRect.right;
        bottom = ClipRect.bottom;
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

    if (!gFree && !GrowPool(kUpdatePoolGrowth)) return;
    UpdateRect* fresh = gFree;
    gFree = fresh->next;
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

    MergeInto(head, fresh);
    fresh->next = gHeads[head];
    gHeads[head] = fresh;
    gLengths[head]++;
}

void FlushFrameUpdates() {
    // Composite rectangles reach the window before the background restores them, so the screen
    // always gets a whole picture.
    static constexpr Surface kOrder[6][2] = {
        {Surface::Composite, Surface::Front},      {Surface::Background, Surface::Composite},
        {Surface::Front, Surface::Background},     {Surface::Front, Surface::Composite},
        {Surface::Composite, Surface::Background}, {Surface::Background, Surface::Front},
    };
    Surface savedSource = DrawSource, savedTarget = DrawTarget;
    for (const auto& pair : kOrder) {
        int head = FindHead(pair[0], pair[1], 0, false);
        if (head < 0) continue;
        DrawSource = pair[0];
        DrawTarget = pair[1];
        for (const UpdateRect* r = gHeads[head]; r; r = r->next)
            CopyRect(r->column * 8, r->y, r->columns * 8, r->height);
        ReleaseList(head);
    }
    DrawSource = savedSource;
    DrawTarget = savedTarget;
    for (int i = 0; i < kUpdateListHeads; i++) {
        // A due list of a surface onto itself copies nothing; do not let it hold a head forever.
        if (gHeads[i] && gHeads[i]->delay <= 0) {
            ReleaseList(i);
            continue;
        }
        for (UpdateRect* r = gHeads[i]; r; r = r->next) r->delay--;
    }
}

void DiscardUpdates(Surface source, Surface destination, int delay) {
    int head = FindHead(source, destination, delay, false);
    if (head >= 0) ReleaseList(head);
}

bool UpdatePending(int x, int y, int w, int h, Surface destination, int delay) {
    int column, columns;
    ToColumns(x, w, &column, &columns);
    for (const UpdateRect* head : gHeads) {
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
    if (!PermanentDrawing) QueueUpdate(x, y, w, h, Surface::Background, Surface::Composite, 0);
}

void CommitToBackground(int x, int y, int w, int h) {
    Surface savedSource = DrawSource, savedTarget = DrawTarget;
    DrawSource = Surface::Composite;
    DrawTarget = Surface::Background;
    CopyRect(x, y, w, h);
    DrawSource = savedSource;
    DrawTarget = savedTarget;
}

void CommitWholeScene() {
    FullRefresh = true;
    CommitToBackground(0, 0, kSceneWidth, kSceneHeight);
    DiscardUpdates(Surface::Background, Surface::Composite, 0);
}

const UpdateRect* UpdateListHead(Surface source, Surface destination, int delay) {
    int head = FindHead(source, destination, delay, false);
    return head < 0 ? nullptr : gHeads[head];
}

int UpdateListLength(Surface source, Surface destination, int delay) {
    int head = FindHead(source, destination, delay, false);
    return head < 0 ? 0 : gLengths[head];
}

int UpdateQueuedCount() {
    int n = 0;
    for (int length : gLengths) n += length;
    return n;
}

int UpdateFreeCount() {
    int n = 0;
    for (const UpdateRect* r = gFree; r; r = r->next) n++;
    return n;
}

int UpdatePoolSize() {
    int n = 0;
    for (const PoolBlock* b = gBlocks; b; b = b->next) n += b->count;
    return n;
}
