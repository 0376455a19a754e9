// The resources compiled into this test program from fixtures/test_resources.rc, read back
// through the resource calls.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstring>
#include <string>

#include "platform/headless.h"
#include "platform/user/fixtures/ids.h"

namespace {

// Reads the resources linked into the running program and checks their text, bytes and pixels.
// Self() gives the program's own module, while a null module selects the system's cursors and
// icons. Raw data is reached in a fixed order: FindResourceA finds it, LoadResource takes that
// result, and LockResource turns the loaded handle into a pointer. The ResourceImages tests also
// start the headless platform, because they draw on device contexts.
HINSTANCE Self() {
    return GetModuleHandleA(nullptr);
}

TEST(Resources, StringsComeBackExactlyAndCutToTheBuffer) {
    char buf[128];
    struct Case {
        UINT id;
        int size;
        const char* text;
    };
    // The size counts the terminator: 6 leaves room for "Hello", and 1 leaves room for nothing but
    // the terminator.
    const Case cases[] = {
        {IDS_FIRST, 128, "Tidelark can not continue because of insufficient memory. "},
        {IDS_SECOND, 128, "Hello, \"world\""},
        {7, 128, "Tab\there, line\nbreak, quote \" and AB"},
        {IDS_SECOND, 6, "Hello"},  // five characters and the terminator
        {IDS_SECOND, 1, ""},
        {999, 128, ""},  // no such string
    };
    for (const Case& c : cases) {
        // Fills the buffer with a non-zero byte, so neither a missing terminator nor text left by
        // the previous row can pass.
        std::memset(buf, 'x', sizeof buf);
        int n = LoadStringA(Self(), c.id, buf, c.size);
        EXPECT_STREQ(buf, c.text) << c.id;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text))) << c.id;
    }
    EXPECT_EQ(LoadStringA(Self(), IDS_FIRST, nullptr, 10), 0);
}

TEST(Resources, FindByNumberTextOrHashNumberInAnyCase) {
    struct Case {
        LPCSTR name;
        LPCSTR type;
        DWORD size;  // 0: not found
    };
    // A name or type starting with # is read as a decimal number, so "#10" means the same as
    // RT_RCDATA. "#12x" is not a number, and "#0" finds nothing.
    const Case cases[] = {
        {MAKEINTRESOURCEA(ID_DATA), RT_RCDATA, 256},
        {"#103", RT_RCDATA, 256},
        {MAKEINTRESOURCEA(ID_DATA), "#10", 256},
        {"WAVESFX1", "WAVE", 1148},
        {"wavesfx1", "wave", 1148},
        {"Quoted Name", MAKEINTRESOURCEA(300), 256},
        {"TESTDATA", RT_RCDATA, 8},
        {MAKEINTRESOURCEA(IDB_TEST), RT_BITMAP, 64},  // without the 14-byte file header
        {"WAVESFX2", "WAVE", 0},
        {MAKEINTRESOURCEA(ID_DATA), RT_BITMAP, 0},
        {"#0", RT_RCDATA, 0},
        {"#12x", RT_RCDATA, 0},
    };
    for (const Case& c : cases) {
        HRSRC found = FindResourceA(Self(), c.name, c.type);
        // Rows with size 0 end here, since there is no handle to measure or load.
        if (!c.size) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(SizeofResource(Self(), found), c.size);
        HGLOBAL loaded = LoadResource(Self(), found);
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(LockResource(loaded), nullptr);
    }
    const unsigned char* data = static_cast<const unsigned char*>(
        LockResource(LoadResource(Self(), FindResourceA(Self(), "#103", RT_RCDATA))));
    // The 256 bytes hold each byte value once, in order, so a changed newline or a cut at the zero
    // byte would show.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(data[i], i);
    // The same resource as "TESTDATA" in the table, asked for in mixed case.
    const unsigned char* inl = static_cast<const unsigned char*>(
        LockResource(LoadResource(Self(), FindResourceA(Self(), "TestData", RT_RCDATA))));
    const unsigned char expected[] = {0x41, 0x42, 3, 0, 0, 0, 'x', 'y'};
    EXPECT_EQ(std::memcmp(inl, expected, sizeof expected), 0);
    const unsigned char* dib = static_cast<const unsigned char*>(LockResource(
        LoadResource(Self(), FindResourceA(Self(), MAKEINTRESOURCEA(IDB_TEST), RT_BITMAP))));
    EXPECT_EQ(dib[0], 40);  // the bitmap header comes first
    // A null handle, which is what a failed find returns, gives size 0 and no data.
    EXPECT_EQ(SizeofResource(Self(), nullptr), 0u);
    EXPECT_EQ(LoadResource(Self(), nullptr), nullptr);
}

// The platform is started and stopped around each test, so no drawing state passes from one to the
// next.
class ResourceImages : public ::testing::Test {
  protected:
    void SetUp() override { platform::headless::Start({}); }
    void TearDown() override { platform::headless::Stop(); }
};

TEST_F(ResourceImages, BitmapLoadsWithItsColours) {
    HBITMAP bitmap = LoadBitmapA(Self(), MAKEINTRESOURCEA(IDB_TEST));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 2);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // One point in each of the four columns, two in each row, with four different colours. Swapped
    // red and blue or a wrong row length would show.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(128, 128, 128));
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 255, 255));
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    EXPECT_EQ(LoadBitmapA(Self(), MAKEINTRESOURCEA(999)), nullptr);
}

TEST_F(ResourceImages, IconDrawsItsColoursAndLeavesTheMaskedPartAlone) {
    HICON icon = LoadIconA(Self(), MAKEINTRESOURCEA(IDI_TEST));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(Self(), MAKEINTRESOURCEA(IDI_TEST)), icon);  // shared
    HDC screen = GetDC(nullptr);
    // None of the sampled icon pixels is green, so green after drawing means the background was
    // left alone.
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    RECT all{0, 0, 40, 40};
    FillRect(screen, &all, green);
    // The icon's corner lands at 2, 3, so its pixel 10, 10 is read at 12, 13. The two offsets
    // differ, so exchanging x and y would move the picture.
    ASSERT_TRUE(DrawIcon(screen, 2, 3, icon));
    EXPECT_EQ(GetPixel(screen, 2 + 10, 3 + 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, 2 + 20, 3 + 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(screen, 2 + 1, 3 + 1), RGB(0, 255, 0));  // transparent corner
    // Four pixels further along the same row the icon is opaque, so the mask is applied by pixel
    // and not by row.
    EXPECT_EQ(GetPixel(screen, 2 + 5, 3 + 1), RGB(255, 0, 0));
    ReleaseDC(nullptr, screen);
    DeleteObject(green);

    EXPECT_NE(LoadCursorA(Self(), MAKEINTRESOURCEA(IDC_TEST)), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_WAIT), LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    // The icon is not a cursor, and a missing name is nothing.
    EXPECT_EQ(LoadCursorA(Self(), MAKEINTRESOURCEA(IDI_TEST)), nullptr);
    EXPECT_EQ(LoadIconA(Self(), "NOSUCHICON"), nullptr);
}

}  // namespace
