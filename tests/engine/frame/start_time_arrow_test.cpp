// The configuration dialog's own pieces: the start of day brought onto a half hour and shown on a
// 12-hour clock, and the two spin buttons it paints itself.
#include <gtest/gtest.h>
#include <winapi.h>

#include <map>
#include <string>
#include <vector>

#include "engine/frame/arrow_button.h"
#include "engine/frame/start_time.h"

namespace {

// Values are hours times 100 plus minutes, and an arrow adds or takes 30 from that plain number,
// so sums such as 10:60 or 10:70 arrive here. Minutes 60 to 69 mean a step up and carry into the
// next hour; 70 to 99 come from a step down, as 1100 - 30 = 1070, and give the half hour before.
// Values below 0 or from 2400 up are first brought back by 2400 and flagged as wrapped.
TEST(StartTime, ValuesComeOntoAHalfHourOfTheDayAndShowOnATwelveHourClock) {
    struct Case {
        int value;
        // May be 2400, which is reached by stepping up from 23:30 and is kept apart from 0. The
        // same 2400 as input counts as past the end and wraps to 0.
        int16_t stored;
        const char* text;
        bool wrapped;
    };
    const Case cases[] = {
        {900, 900, " 9:00 am", false},
        {1330, 1330, " 1:30 pm", false},
        {0, 0, "12:00 am", false},
        {1200, 1200, "12:00 pm", false},
        {1345, 1330, " 1:30 pm", false},  // inside a half hour: its start
        {1215, 1200, "12:00 pm", false},
        {1259, 1230, "12:30 pm", false},
        {2359, 2330, "11:30 pm", false},
        {30, 30, "12:30 am", false},
        {1060, 1100, "11:00 am", false},  // 10:30 and one step up
        {1069, 1100, "11:00 am", false},
        {1070, 1030, "10:30 am", false},  // 10:70 is no step of an arrow: the half hour
        {1099, 1030, "10:30 am", false},
        {2360, 2400, "12:00 pm", false},  // 23:30 up: the day's end, still no beep
        {2430, 30, "12:30 am", true},     // one more up wraps
        {2370, 2330, "11:30 pm", false},  // 24:00 down
        {2400, 0, "12:00 am", true},
        {-30, 2330, "11:30 pm", true},  // 0:00 down
        {-1, 2330, "11:30 pm", true},
        {4790, 2330, "11:30 pm", true},  // one wrap brings 47:90 to 23:90
    };
    for (const Case& c : cases) {
        const StartTimeStep step = NormaliseStartTime(c.value);
        // The longest text is 8 characters, since a one-digit hour is padded with a space, so 16
        // bytes leave room to spare.
        char text[16];
        StartTimeText(step.hours, step.minutes, text, sizeof text);
        EXPECT_EQ(step.value, c.stored) << c.value;
        EXPECT_STREQ(text, c.text) << c.value;
        EXPECT_EQ(step.wrapped, c.wrapped) << c.value;
    }
}

// Feeds each result into the next step, as repeated clicks would, which checks that a normalised
// value is always a valid start for the next one. For example 0 + 30 gives 30, 30 + 30 = 60
// becomes 100, and on the way down 100 - 30 = 70 becomes 30 again.
TEST(StartTime, ArrowStepsWalkTheWholeDayAndBack) {
    // Up from 0:00 in 48 steps reaches 24:00, the same as 0:00; the next step wraps with a beep.
    int value = 0;
    int wraps = 0;
    for (int i = 0; i < 48; ++i) {
        StartTimeStep step = NormaliseStartTime(value + kStartTimeStep);
        wraps += step.wrapped;
        // Odd steps land on a half hour and even steps on a full one.
        EXPECT_EQ(step.minutes, (i + 1) % 2 ? 30 : 0) << i;
        value = step.value;
    }
    EXPECT_EQ(value, 2400);
    EXPECT_EQ(wraps, 0);
    // The result is not stored, so value is still 2400 and the walk down starts from the day's
    // end.
    EXPECT_EQ(NormaliseStartTime(value + kStartTimeStep).value, 30);
    EXPECT_TRUE(NormaliseStartTime(value + kStartTimeStep).wrapped);
    // The first step takes 2400 to 2370, which becomes 2330. After 48 steps the value is exactly 0
    // and has never gone below it.
    for (int i = 0; i < 48; ++i) value = NormaliseStartTime(value - kStartTimeStep).value;
    EXPECT_EQ(value, 0);
}

// ---------------------------------------------------------------------------------------------
// Spin buttons

// A 32-bit memory context filled with a colour no button uses.
class Canvas {
  public:
    // A new memory context holds a one-pixel monochrome bitmap, so a 32-bit one is selected before
    // anything is drawn. The old bitmap is kept for the destructor.
    Canvas(int width, int height) : width_(width), height_(height) {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateBitmap(width, height, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
        HBRUSH fill = CreateSolidBrush(kBackground);
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, fill);
        DeleteObject(fill);
    }
    // The order matters: a bitmap still selected into a context cannot be deleted, so the old one
    // is put back first.
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A copy would free the same context and bitmap a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }

    // One character a pixel: frame and text '#', face '-', shadow 's', highlight '.', the
    // untouched background ' ', anything else '?'.
    std::vector<std::string> Picture() const {
        // The colours are read from the system at the time of the call and must differ from each
        // other. If two were equal, the map would keep the first entry and one letter would stand
        // for both.
        const std::map<COLORREF, char> legend = {
            {GetSysColor(COLOR_WINDOWFRAME), '#'},
            {GetSysColor(COLOR_BTNFACE), '-'},
            {GetSysColor(COLOR_BTNSHADOW), 's'},
            {GetSysColor(COLOR_BTNHIGHLIGHT), '.'},
            {kBackground, ' '},
        };
        std::vector<std::string> rows;
        for (int y = 0; y < height_; ++y) {
            std::string row;
            for (int x = 0; x < width_; ++x) {
                // Mixed colours fall through to '?', which is how the dots of the focus rectangle
                // appear in the pictures below.
                auto it = legend.find(GetPixel(dc_, x, y));
                row.push_back(it == legend.end() ? '?' : it->second);
            }
            rows.push_back(row);
        }
        return rows;
    }

    static constexpr COLORREF kBackground = RGB(255, 0, 255);

  private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

// Ends each row with a line break, so a failed comparison prints both pictures as pictures and a
// row of the wrong width cannot pass.
std::string Joined(const std::vector<std::string>& rows) {
    std::string all;
    for (const std::string& row : rows) all += row + "\n";
    return all;
}

// Compares the button pixel by pixel in five of its looks. The top left of the arrow is at (8, 8)
// when raised, with or without the focus, at (10, 10) when pressed, and at (9, 9) when pressed
// with the focus. The focus adds a second frame inside the first and a dotted rectangle two pixels
// clear of the arrow, which moves along with it. The four corner pixels must stay unpainted.
TEST(ArrowButton, EachLookIsPaintedAsItsStepsSay) {
    // 20 x 22 pixels: the 10 x 11 dialog units of the button at 2 x 2 pixels a unit. The arrow
    // is then 4 wide and 5 high, 8 pixels in from the left and the top (10 when pressed).
    struct Case {
        const char* what;
        // The flag selected means pressed, and down is the direction of the arrow, not the state
        // of the button.
        bool selected, focused, down;
        std::vector<std::string> picture;
    };
    // clang-format off
    const Case cases[] = {
        {"up, raised", false, false, false, {
             " ################## ",
             "#.................s#",
             "#................ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..-------#------ss#",
             "#..-------#------ss#",
             "#..------###-----ss#",
             "#..------###-----ss#",
             "#..-----#####----ss#",
             "#..-----#####----ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#.sssssssssssssssss#",
             "#ssssssssssssssssss#",
             " ################## ",
         }},
        {"down, raised", false, false, true, {
             " ################## ",
             "#.................s#",
             "#................ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..-----#####----ss#",
             "#..-----#####----ss#",
             "#..------###-----ss#",
             "#..------###-----ss#",
             "#..-------#------ss#",
             "#..-------#------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#..--------------ss#",
             "#.sssssssssssssssss#",
             "#ssssssssssssssssss#",
             " ################## ",
         }},
        {"up, pressed", true, false, false, {
             " ################## ",
             "#------------------#",
             "#-sssssssssssssss--#",
             "#-s----------------#",
             "#-s----------------#",
             "#-s----------------#",
             "#-s----------------#",
             "#-s----------------#",
             "#-s----------------#",
             "#-s----------------#",
             "#-s---------#------#",
             "#-s---------#------#",
             "#-s--------###-----#",
             "#-s--------###-----#",
             "#-s-------#####----#",
             "#-s-------#####----#",
             "#-s----------------#",
             "#-s----------------#",
             "#-s----------------#",
             "#-s----------------#",
             "#------------------#",
             " ################## ",
         }},
        {"down, raised, focused", false, true, true, {
             " ################## ",
             "####################",
             "##...............s##",
             "##..............ss##",
             "##..------------ss##",
             "##..------------ss##",
             "##..---?-?-?-?--ss##",
             "##..--?-------?-ss##",
             "##..----#####---ss##",
             "##..--?-#####-?-ss##",
             "##..-----###----ss##",
             "##..--?--###--?-ss##",
             "##..------#-----ss##",
             "##..--?---#---?-ss##",
             "##..------------ss##",
             "##..--?-?-?-?-?-ss##",
             "##..------------ss##",
             "##..------------ss##",
             "##.sssssssssssssss##",
             "##ssssssssssssssss##",
             "####################",
             " ################## ",
         }},
        {"up, pressed, focused", true, true, false, {
             " ################## ",
             "####################",
             "##sssssssssssssss-##",
             "##s---------------##",
             "##s---------------##",
             "##s---------------##",
             "##s---------------##",
             "##s-----?-?-?-?---##",
             "##s----?-------?--##",
             "##s--------#------##",
             "##s----?---#---?--##",
             "##s-------###-----##",
             "##s----?--###--?--##",
             "##s------#####----##",
             "##s----?-#####-?--##",
             "##s---------------##",
             "##s----?-?-?-?-?--##",
             "##s---------------##",
             "##s---------------##",
             "##s---------------##",
             "####################",
             " ################## ",
         }},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A new canvas for each case, so a spot the button fails to paint shows the background and
        // not the previous look.
        Canvas canvas(20, 22);
        // Noted before drawing, to be compared afterwards. A pen or brush left selected would stay
        // in the caller's context and could not be deleted properly.
        HGDIOBJ pen = GetCurrentObject(canvas.dc(), OBJ_PEN);
        HGDIOBJ brush = GetCurrentObject(canvas.dc(), OBJ_BRUSH);
        // The rectangle covers the canvas exactly, so the blank corners in the picture are the
        // button's own and not a margin.
        DrawArrowButtonInto(canvas.dc(), RECT{0, 0, 20, 22}, c.selected, c.focused, c.down);
        EXPECT_EQ(Joined(canvas.Picture()), Joined(c.picture)) << c.what;
        // The context gets its own pen and brush back.
        EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), pen) << c.what;
        EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_BRUSH), brush) << c.what;
    }
}

}  // namespace
