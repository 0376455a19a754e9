// The settings form of "/c": its layout, what it shows from the settings file, what its spinner
// and boxes write, the tab order, and a picture of it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher_test_support.h"

namespace launcher_test {
namespace {

using launcher::Form_TidePlayConfigDialog;
using platform::headless::EndReason;

using Step = std::function<void(launcher::TForm_TidePlayConfigDialog&)>;

// Drives the launcher's real settings form on the headless device and compares what it shows with
// what it writes to the settings file. A test hands WithForm a list of steps; these are scheduled
// on the virtual clock before Run starts the program, and they fire while its message loop is
// running. Input made in one step is therefore checked in a later one, after the form has handled
// it. WithForm starts the device itself, so a test that calls it twice stops the device in
// between.
class SettingsForm : public LauncherFolders {
  protected:
    // Runs "/c" and, once the form is up, each step 60 ms of virtual time after the one before
    // (from inside the form's message loop), then clicks Done.
    void WithForm(std::vector<Step> steps) {
        // The device has to be up first, as the step times are counted from its clock.
        StartDevice();
        size_t ran = 0;
        uint64_t at = platform::headless::Now();
        // The click on Done goes in as the last step, so the form closes and Run can return.
        steps.push_back([](launcher::TForm_TidePlayConfigDialog& form) {
            ClickOn(form.Butt_DoneClick.Handle(), 0.5);
        });
        for (Step& step : steps) {
            at += 60;
            // A failed ASSERT leaves only this lambda, not the test. The step then goes uncounted,
            // and the comparison after the run reports it.
            platform::headless::At(at, [&ran, step = std::move(step)] {
                ASSERT_NE(Form_TidePlayConfigDialog, nullptr);
                ASSERT_TRUE(Form_TidePlayConfigDialog->Visible());
                step(*Form_TidePlayConfigDialog);
                ++ran;
            });
        }
        // The limit leaves room for 20 more intervals after the last step: one check plus Done
        // makes 2 steps, due at 60 and 120 ms, with a limit of 60 * 22 = 1320 ms.
        const auto result = Run("/c:4242", 60 * (steps.size() + 20));
        // Catches steps that never fired, for instance because the form closed early; their checks
        // would otherwise be skipped in silence.
        EXPECT_EQ(ran, steps.size());
        EXPECT_EQ(result.reason, EndReason::Returned);
    }
    void WithForm(Step check) { WithForm(std::vector<Step>{std::move(check)}); }

    // A click of the mouse at a height (0 top .. 1 bottom) in the middle of a window.
    static void ClickOn(HWND hwnd, double height) {
        // The window rectangle is in screen coordinates, which the mouse position needs too. On
        // the spinner, 49 pixels high, 0.25 lands 12 pixels below the top, in the upper half, and
        // 0.75 lands 36 below, in the lower half.
        RECT r;
        GetWindowRect(hwnd, &r);
        platform::headless::MouseMove((r.left + r.right) / 2,
                                      r.top + static_cast<int>((r.bottom - r.top) * height));
        platform::headless::Click(platform::headless::Button::Left);
    }
};

TEST_F(SettingsForm, StandsInTheMiddleWithItsControlsWhereTheyBelong) {
    WithForm([&](launcher::TForm_TidePlayConfigDialog& form) {
        RECT r;
        GetWindowRect(form.Handle(), &r);
        EXPECT_EQ(r.right - r.left, 241);
        EXPECT_EQ(r.bottom - r.top, 209);
        // Both halves are rounded down: left is 400 - 120 = 280 and top is 300 - 104 = 196.
        EXPECT_EQ(r.left, 800 / 2 - 241 / 2);
        EXPECT_EQ(r.top, 600 / 2 - 209 / 2);
        char caption[64] = {};
        GetWindowTextA(form.Handle(), caption, sizeof caption);
        EXPECT_STREQ(caption, "Tidelark");

        // A width of -1 means that the width is not checked, and a null text that the caption is
        // not compared.
        struct Place {
            forms::Control* control;
            int left, top, width, height;
            const char* text;
        };
        // Labels size themselves to their text and check boxes grow to theirs, so only the
        // left and top edges and the sizes of the others are fixed.
        const Place places[] = {
            {&form.UpDown_StartOfDay, 96, 8, 25, 49, ""},
            {&form.Image_TidePlayLogo, 168, 8, 57, 57, ""},
            {&form.Check_LoadBackground, 8, 64, -1, 17, "&Load Background"},
            {&form.Check_Waves, 128, 64, -1, 17, "Waves"},
            {&form.Check_Sounds, 8, 88, -1, 17, "&Sounds"},
            {&form.Check_Clouds, 128, 88, -1, 17, "Clouds"},
            {&form.Butt_DoneClick, 8, 112, 209, 25, "Done"},
            {&form.Label_StartOfDay, 8, 24, -1, 16, "Start of day"},
            {&form.Label_StartOfDayTime, 136, 24, -1, 16, nullptr},
            {&form.Label_XPEditionBy, 56, 144, -1, 13, "Windows XP edition by:"},
            {&form.Label_ContactInfo, 16, 160, -1, 13, nullptr},
        };
        for (const Place& p : places) {
            SCOPED_TRACE(p.control->Name());
            const RECT b = p.control->Bounds();
            EXPECT_EQ(b.left, p.left);
            EXPECT_EQ(b.top, p.top);
            // Skips the controls that size themselves, whose width depends on the font.
            if (p.width >= 0) {
                EXPECT_EQ(b.right - b.left, p.width);
            }
            EXPECT_EQ(b.bottom - b.top, p.height);
            if (p.text) {
                char text[64] = {};
                GetWindowTextA(p.control->Handle(), text, sizeof text);
                EXPECT_STREQ(text, p.text);
            }
        }
        EXPECT_FALSE(form.Label_ContactInfo.Caption().empty());
        EXPECT_NE(form.Image_TidePlayLogo.Picture(), nullptr);
    });
}

TEST_F(SettingsForm, ShowsTheStoredHourAndSwitchesAndCutsTheTimeToTheHour) {
    WriteText(settingsFile(),
              "[ScreenSaver.Tidelark]\nStartTime=1030\nBackground=0\nSounds=1\nClouds=0\n"
              "Waves=junk\nPassword=secret\n");
    WithForm([&](launcher::TForm_TidePlayConfigDialog& form) {
        // The stored 1030 is cut to the full hour, 1000, which the label shows as "10:00".
        EXPECT_EQ(form.UpDown_StartOfDay.Position(), 1000);
        EXPECT_EQ(form.Label_StartOfDayTime.Caption(), "10:00");
        EXPECT_FALSE(form.Check_LoadBackground.Checked());
        EXPECT_TRUE(form.Check_Sounds.Checked());
        EXPECT_FALSE(form.Check_Clouds.Checked());
        // A switch whose stored value is not a number counts as on, and the file then holds 1 for
        // it.
        EXPECT_TRUE(form.Check_Waves.Checked());
        // The file is read while the form is still open, so these values were written without a
        // click on Done.
        EXPECT_EQ(settings().at("StartTime"), "1000");
        // The stored password is blanked, but its key stays in the file.
        EXPECT_EQ(settings().at("Password"), "");
        EXPECT_EQ(settings().at("Waves"), "1");
    });
    // Closing keeps what was written.
    EXPECT_EQ(settings().at("StartTime"), "1000");
}

TEST_F(SettingsForm, AStartTimeOutsideTheDayIsKeptWithinIt) {
    struct Case {
        const char* stored;
        const char* shown;
        const char* written;
    };
    // Not a number: the common start writes the launcher's default first.
    const Case cases[] = {{"99999", "23:00", "2300"},
                          {"-250", "0:00", "0"},
                          {"930", "9:00", "900"},
                          {"x", "10:00", "1000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteText(settingsFile(),
                  std::string("[ScreenSaver.Tidelark]\nStartTime=") + c.stored + "\n");
        // The checks run while c is still in scope, because WithForm returns only after the
        // program has ended.
        WithForm([&](launcher::TForm_TidePlayConfigDialog& form) {
            EXPECT_EQ(form.Label_StartOfDayTime.Caption(), c.shown);
            EXPECT_EQ(settings().at("StartTime"), c.written);
        });
        // Each case needs a fresh device, which the next WithForm starts.
        platform::headless::Stop();
    }
}

TEST_F(SettingsForm, TheSpinnerStepsByAnHourWithinTheDayAndWritesEachStep) {
    // Starting at 2200 puts the end of the day one click away, so the second click up already
    // meets the limit.
    WriteText(settingsFile(), "[ScreenSaver.Tidelark]\nStartTime=2200\n");
    constexpr double kUp = 0.25, kDown = 0.75;
    // Builds a step that checks the label and the stored value, then clicks for the step after it.
    // A next of 0 means no click, which suits the last check of a series and the point where the
    // position is set by hand.
    auto expect = [this](const char* label, const char* stored, double next) {
        return [this, label, stored, next](launcher::TForm_TidePlayConfigDialog& form) {
            EXPECT_EQ(form.Label_StartOfDayTime.Caption(), label);
            EXPECT_EQ(settings().at("StartTime"), stored);
            if (next > 0) ClickOn(form.UpDown_StartOfDay.Handle(), next);
        };
    };
    WithForm({
        expect("22:00", "2200", kUp), expect("23:00", "2300", kUp),
        expect("23:00", "2300", kDown),  // the end of the day holds
        expect("22:00", "2200", 0),
        [](launcher::TForm_TidePlayConfigDialog& form) {
            // Jumps to 1:00 to save the many clicks down from 22:00; the click that follows brings
            // it to 0:00.
            form.UpDown_StartOfDay.SetPosition(100);
            ClickOn(form.UpDown_StartOfDay.Handle(), kDown);
        },
        expect("0:00", "0", kDown), expect("0:00", "0", 0),  // and so does its start
    });
}

TEST_F(SettingsForm, EachBoxWritesItsOwnSwitchAtOnce) {
    struct Box {
        // The form does not exist yet when the table is built, so a box is named by a member
        // pointer and looked up in the form that each step receives.
        forms::CheckBox launcher::TForm_TidePlayConfigDialog::*box;
        const char* key;
    };
    static const Box kBoxes[] = {
        {&launcher::TForm_TidePlayConfigDialog::Check_LoadBackground, "Background"},
        {&launcher::TForm_TidePlayConfigDialog::Check_Sounds, "Sounds"},
        {&launcher::TForm_TidePlayConfigDialog::Check_Clouds, "Clouds"},
        {&launcher::TForm_TidePlayConfigDialog::Check_Waves, "Waves"},
    };
    std::vector<Step> steps;
    // The steps run long after this loop, and both steps of a pair need the same map, so it is
    // shared through a pointer. One map is enough, as each pair finishes before the next one
    // begins.
    auto before = std::make_shared<std::map<std::string, std::string>>();
    for (const Box& b : kBoxes) {
        // Takes the state of the file just before the click, for the next step to compare with.
        steps.push_back([this, b, before](launcher::TForm_TidePlayConfigDialog& form) {
            *before = settings();
            ClickOn((form.*b.box).Handle(), 0.5);
        });
        steps.push_back([this, b, before](launcher::TForm_TidePlayConfigDialog& form) {
            SCOPED_TRACE(b.key);
            EXPECT_FALSE((form.*b.box).Checked());
            auto after = settings();
            EXPECT_EQ(after.at(b.key), "0");
            // Puts the clicked switch back to 1 and expects the earlier state. This shows both
            // that the switch was 1 before the click and that no other key moved.
            after[b.key] = "1";
            EXPECT_EQ(after, *before);  // nothing else changed
        });
    }
    WithForm(std::move(steps));
    // Read again after the form has closed: Done must not turn a switch back on.
    const auto stored = settings();
    for (const char* key : {"Background", "Sounds", "Clouds", "Waves"})
        EXPECT_EQ(stored.at(key), "0") << key;
}

TEST_F(SettingsForm, TabWalksTheControlsInTheirOrderAndShiftTabBack) {
    using Form = launcher::TForm_TidePlayConfigDialog;
    // Makes the list inside a step, because the window handles exist only while the form is up.
    // The order differs from the layout: Done comes before Clouds and Waves.
    auto order = [](Form& form) {
        return std::vector<HWND>{
            form.UpDown_StartOfDay.Handle(), form.Check_LoadBackground.Handle(),
            form.Check_Sounds.Handle(),      form.Butt_DoneClick.Handle(),
            form.Check_Clouds.Handle(),      form.Check_Waves.Handle(),
        };
    };
    std::vector<Step> steps;
    // Runs from 0 to 6, so the last round expects index 6 % 6 = 0, the spinner again, and proves
    // that the walk wraps round.
    for (size_t i = 0; i <= 6; ++i) {
        steps.push_back([i, order](Form& form) {
            // The focus is checked before the key is pressed, so step 0 also covers where the
            // focus starts.
            EXPECT_EQ(GetFocus(), order(form)[i % 6]) << "after " << i << " tabs";
            platform::headless::KeyPress(VK_TAB);
        });
    }
    // Seven tabs went round to the box after the spinner; shift-tab goes back to the spinner.
    steps.push_back([order](Form& form) {
        EXPECT_EQ(GetFocus(), order(form)[1]);
        platform::headless::KeyDown(VK_SHIFT);
        platform::headless::KeyPress(VK_TAB);
        // Shift has to be let go, or it would stay down for later input.
        platform::headless::KeyUp(VK_SHIFT);
    });
    steps.push_back([order](Form& form) { EXPECT_EQ(GetFocus(), order(form)[0]); });
    WithForm(std::move(steps));
}

TEST_F(SettingsForm, AltAndAMarkedLetterClicksItsBox) {
    using Form = launcher::TForm_TidePlayConfigDialog;
    // VK_MENU is the Alt key. It is held while the letter is pressed, and the effect is checked in
    // the following step.
    auto alt = [](char letter) {
        platform::headless::KeyDown(VK_MENU);
        platform::headless::KeyPress(letter);
        platform::headless::KeyUp(VK_MENU);
    };
    WithForm({
        [&](Form&) { alt('L'); },
        [&](Form& form) {
            EXPECT_FALSE(form.Check_LoadBackground.Checked());
            // The shortcut moves the focus to the box as well as switching it.
            EXPECT_TRUE(form.Check_LoadBackground.Focused());
            EXPECT_EQ(settings().at("Background"), "0");
            alt('S');
        },
        [&](Form& form) {
            EXPECT_FALSE(form.Check_Sounds.Checked());
            EXPECT_EQ(settings().at("Sounds"), "0");
            alt('W');  // "Waves" marks no letter
        },
        [&](Form& form) { EXPECT_TRUE(form.Check_Waves.Checked()); },
    });
}

TEST_F(SettingsForm, DoneAndTheCloseBoxBothEndTheProgram) {
    StartDevice();
    // Posts the message that a close box leads to, in place of the click on Done that ends the
    // WithForm runs. The form is looked up when the action fires, since it does not exist yet
    // here.
    platform::headless::After(
        50, [] { PostMessageA(Form_TidePlayConfigDialog->Handle(), WM_CLOSE, 0, 0); });
    EXPECT_EQ(Run("/c", 5000).reason, EndReason::Returned);
}

// The pixels of the form's client area on the screen.
std::vector<uint32_t> ClientPixels(HWND form) {
    // A client rectangle starts at 0, 0, so right and bottom are the width and height, and only
    // the origin has to be turned into screen coordinates.
    RECT client;
    GetClientRect(form, &client);
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    // Pixels are stored row by row from the top, so two pictures of the same size can be compared
    // index by index.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            pixels.push_back(platform::headless::ScreenPixel(origin.x + x, origin.y + y));
    return pixels;
}

TEST_F(SettingsForm, APictureOfTheForm) {
    WriteText(settingsFile(), "[ScreenSaver.Tidelark]\nStartTime=1030\nClouds=0\n");
    const fs::path folder = LAUNCHER_PICTURE_DIR;
    fs::create_directories(folder);
    const fs::path png = folder / "tidelark-settings-form.png";
    // A picture from an earlier run would otherwise satisfy the check that the file exists.
    fs::remove(png);
    std::vector<uint32_t> stepped;
    WithForm({
        [&](launcher::TForm_TidePlayConfigDialog& form) {
            ASSERT_TRUE(platform::headless::CaptureScreen(png.c_str()));
            // The form's client area is white where no control is, and the logo has colour.
            RECT client;
            GetClientRect(form.Handle(), &client);
            // Three pixels in from the bottom right corner, where no control stands.
            POINT corner{client.right - 3, client.bottom - 3};
            ClientToScreen(form.Handle(), &corner);
            EXPECT_EQ(platform::headless::ScreenPixel(corner.x, corner.y), 0xFFFFFFu);
            // Bounds are relative to the form's client area, so the middle of the logo is
            // converted before the screen is read.
            const RECT logo = form.Image_TidePlayLogo.Bounds();
            POINT middle{(logo.left + logo.right) / 2, (logo.top + logo.bottom) / 2};
            ClientToScreen(form.Handle(), &middle);
            const uint32_t pixel = platform::headless::ScreenPixel(middle.x, middle.y);
            EXPECT_NE(pixel, 0xFFFFFFu);
            EXPECT_NE(pixel, 0u);
            // Steps the hour down from 10:00 to 9:00; the next step takes the pixels once the form
            // has redrawn.
            ClickOn(form.UpDown_StartOfDay.Handle(), 0.75);
        },
        [&](launcher::TForm_TidePlayConfigDialog& form) { stepped = ClientPixels(form.Handle()); },
    });
    EXPECT_TRUE(fs::is_regular_file(png));
    // "9:00" reached from "10:00" looks as "9:00" shown from the start: nothing of the longer
    // text is left behind, and the logo under it is whole again.
    platform::headless::Stop();
    // Clouds stays at 0 as in the first run, so the two pictures differ only in how 9:00 was
    // reached.
    WriteText(settingsFile(), "[ScreenSaver.Tidelark]\nStartTime=900\nClouds=0\n");
    std::vector<uint32_t> fresh;
    WithForm(
        [&](launcher::TForm_TidePlayConfigDialog& form) { fresh = ClientPixels(form.Handle()); });
    // Must stop the test on a mismatch, as the loop below uses one size to index both pictures.
    ASSERT_EQ(fresh.size(), stepped.size());
    size_t differing = 0;
    // Each comparison adds 0 or 1, so a failure reports how many pixels differ.
    for (size_t i = 0; i < fresh.size(); ++i) differing += fresh[i] != stepped[i];
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace launcher_test
