// The password prompt over the running saver and the change-password dialog, driven with typed
// keys and clicks: what ends the saver and what does not, what the fields take, and the four
// enable states of the change dialog.
#include <winapi.h>

#include <string>

#include "dialog_test_support.h"

namespace {

using namespace dialog_test;

// Tests pass their input as a list of steps. Checks stand in the step after the input they depend
// on, because typed keys and clicks have to go through the message loop before their effect can be
// seen.
class PasswordDialogs : public DialogTest {
  protected:
    // Runs the whole program as the screen saver, settings included, so a test has to store its
    // password before calling this.
    hl::ProgramResult RunSaver(std::vector<std::function<void()>> steps) {
        return RunSteps(
            [] {
                return TidePlayMain(Frame.instance, nullptr, const_cast<char*>("/s"),
                                    SW_SHOWNORMAL);
            },
            std::move(steps));
    }
    // Opens the change dialog alone, without an owner or a saver behind it. It works on Settings
    // in memory, which is why these tests set the password with ScramblePassword and look at
    // Settings afterwards.
    hl::ProgramResult RunChange(std::vector<std::function<void()>> steps) {
        return RunSteps(
            [] {
                DialogBoxParamA(Frame.instance, kChangePasswordTemplate, nullptr,
                                CHANGEPASSWORDDIALOG, 0);
                return 0;
            },
            std::move(steps));
    }
    // Looks for the window by its class, so an open prompt is not mistaken for the saver.
    static bool SaverRunning() {
        for (const hl::WindowInfo& w : hl::TopLevelWindows())
            if (w.className == kSaverClassName) return true;
        return false;
    }
};

TEST_F(PasswordDialogs, TheRightPasswordTypedInLowerCaseEndsTheSaver) {
    StorePassword("SECRET");
    const hl::ProgramResult r = RunSaver({
        [] { hl::KeyPress('X'); },
        [] {
            HWND prompt = OpenDialog();
            ASSERT_NE(prompt, nullptr);
            // Centred on the screen, no caption.
            RECT box;
            GetWindowRect(prompt, &box);
            EXPECT_EQ(box.left, (640 - (box.right - box.left)) / 2);
            EXPECT_EQ(box.top, (480 - (box.bottom - box.top)) / 2);
            // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. A plain border sets one of them,
            // so the test is for the full pair and not for a value other than zero.
            EXPECT_NE(GetWindowLongA(prompt, GWL_STYLE) & WS_CAPTION, WS_CAPTION);
            EXPECT_EQ(FocusId(), kIdPromptField);
            const DWORD style =
                static_cast<DWORD>(GetWindowLongA(GetDlgItem(prompt, kIdPromptField), GWL_STYLE));
            EXPECT_TRUE(style & ES_PASSWORD);
            EXPECT_TRUE(style & ES_UPPERCASE);
            hl::TypeText("secret");
        },
        [] {
            EXPECT_EQ(ItemText(kIdPromptField), "SECRET");
            // The typed text is copied out of the field while the prompt is still open, before
            // Enter asks for a verdict.
            EXPECT_STREQ(Frame.typedPassword, "SECRET");
            CaptureFor("password-prompt");
            hl::KeyPress(VK_RETURN);
        },
    });
    // Exited, and not Returned as after a failed start: the right password ends the saver through
    // an exit.
    EXPECT_EQ(r.reason, hl::EndReason::Exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(BeepCount(MB_ICONEXCLAMATION), 0);
}

TEST_F(PasswordDialogs, WhileThePromptIsOpenMoreInputAsksNothingMore) {
    StorePassword("SECRET");
    const hl::ProgramResult r = RunSaver({
        [] { hl::KeyPress('X'); },
        [] {
            // Outside the prompt, over the saver: moves and clicks that would each ask.
            hl::MouseMove(10, 10);
            hl::MouseMove(100, 100);
            hl::Click(hl::Button::Left);
            hl::MouseMove(200, 10);
        },
        [] {
            EXPECT_EQ(OpenDialogCount(), 1);
            // Counts dialogs made during the whole run, so a second prompt that opened and closed
            // again between the steps would show up here although one is open now.
            EXPECT_EQ(DialogsCreated(), 1);
            EXPECT_EQ(BeepCount(MB_ICONEXCLAMATION), 0);
            EXPECT_TRUE(SaverRunning());
            // The prompt stays over the saver and keeps the keyboard.
            RECT box;
            GetWindowRect(OpenDialog(), &box);
            // The point is the middle of the prompt. Finding the password field there shows that
            // the saver's window has not come to lie over it.
            EXPECT_EQ(
                WindowFromPoint(POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2}),
                GetDlgItem(OpenDialog(), kIdPromptField));
            EXPECT_EQ(FocusId(), kIdPromptField);
            hl::TypeText("secret");
            hl::KeyPress(VK_RETURN);
        },
    });
    EXPECT_EQ(r.reason, hl::EndReason::Exited);
    EXPECT_EQ(DialogsCreated(), 1);
}

TEST_F(PasswordDialogs, AWrongAnswerOrEscapeBeepsAndTheSaverGoesOn) {
    StorePassword("SECRET");
    const hl::ProgramResult r = RunSaver({
        [] { hl::KeyPress('X'); },
        [] {
            // The right password with one letter more: a matching beginning is not enough.
            hl::TypeText("secrets");
            hl::KeyPress(VK_RETURN);
        },
        [] {
            EXPECT_EQ(OpenDialogCount(), 0);
            EXPECT_EQ(BeepCount(MB_ICONEXCLAMATION), 1);
            EXPECT_TRUE(SaverRunning());
            // A click this time and a space further down, so that each of the three prompts is
            // asked for by a different input.
            hl::Click(hl::Button::Left);
        },
        [] {
            EXPECT_EQ(OpenDialogCount(), 1);
            hl::TypeText("secret");
            hl::KeyPress(VK_ESCAPE);  // even the right text: Escape refuses
        },
        [] {
            EXPECT_EQ(BeepCount(MB_ICONEXCLAMATION), 2);
            EXPECT_TRUE(SaverRunning());
            hl::KeyPress(VK_SPACE);
        },
        [] {
            // The field starts empty each time, the typed text is what counts.
            EXPECT_EQ(ItemText(kIdPromptField), "");
            hl::TypeText("secret");
            hl::KeyPress(VK_RETURN);
        },
    });
    EXPECT_EQ(r.reason, hl::EndReason::Exited);
    EXPECT_EQ(DialogsCreated(), 3);
}

TEST_F(PasswordDialogs, EnterWithoutTypingTriesTheTextOfThePreviousPrompt) {
    StorePassword("SECRET");
    // PasswordPrompt is called directly here, without the program's start, so the test has to load
    // the stored password itself.
    ReadSettings();
    struct Prompt {
        const char* typed;  // nullptr: only Enter
        bool verdict;
    };
    // Nothing is reset between the rounds. Enter alone gives true after "secret" and false after
    // "wrong", because the text last typed stays in memory although the new prompt shows an empty
    // field.
    const Prompt prompts[] = {
        {"secret", true}, {nullptr, true}, {"wrong", false}, {nullptr, false}, {"SECRET", true},
    };
    for (const Prompt& p : prompts) {
        // Starts as the opposite of what is expected, so a prompt that never returns a verdict
        // fails the check.
        bool verdict = !p.verdict;
        RunSteps(
            [&verdict] {
                verdict = PasswordPrompt();
                return 0;
            },
            {[&p] {
                if (p.typed) hl::TypeText(p.typed);
                hl::KeyPress(VK_RETURN);
            }});
        EXPECT_EQ(verdict, p.verdict) << (p.typed ? p.typed : "(Enter)");
    }
}

// Types 43 characters into the new field and 44 into the second one. Both keep the same first 39,
// so they agree and OK is enabled.
TEST_F(PasswordDialogs, ThirtyNineCharactersAreTakenAndNoMore) {
    const std::string password = "abcdefghijklmnopqrstuvwxyz0123456789xyz";
    ASSERT_EQ(password.size(), 39u);
    std::string upper = password;
    // The cast is needed because toupper is undefined for negative values, and a plain char may be
    // signed.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    RunChange({
        [&password] { hl::TypeText((password + "MORE").c_str()); },
        [] {
            EXPECT_EQ(ItemText(kIdNewPassword).size(), 39u);
            hl::KeyPress(VK_TAB);
        },
        [&password] { hl::TypeText((password + "EXTRA").c_str()); },
        [&upper] {
            EXPECT_EQ(ItemText(kIdVerifyPassword), upper);
            EXPECT_TRUE(ItemEnabled(IDOK));
            ClickItem(IDOK);
        },
    });
    EXPECT_EQ(OpenDialogCount(), 0);
    EXPECT_TRUE(PasswordMatches(password.c_str()));
    // One character fewer does not match, which proves that the 39th is part of the password and
    // not dropped on the way.
    EXPECT_FALSE(PasswordMatches(password.substr(0, 38).c_str()));

    // The prompt takes the same 39 and opens the saver with them.
    WriteKey("Password", Settings.password);
    const hl::ProgramResult r = RunSaver({
        [] { hl::KeyPress('X'); },
        [&password] { hl::TypeText((password + "Q").c_str()); },
        [&upper] {
            EXPECT_EQ(ItemText(kIdPromptField), upper);
            hl::KeyPress(VK_RETURN);
        },
    });
    EXPECT_EQ(r.reason, hl::EndReason::Exited);
}

// The enable states as one text: old, new, verify, OK (upper case: on).
std::string States() {
    // A letter is upper case only when the field and its label are both enabled, so a label left
    // in the wrong state shows up as a closed field. It asks the open dialog and has to be called
    // from within a step.
    std::string s;
    s += ItemEnabled(kIdOldPassword) && ItemEnabled(kIdOldLabel) ? 'O' : 'o';
    s += ItemEnabled(kIdNewPassword) && ItemEnabled(kIdNewLabel) ? 'N' : 'n';
    s += ItemEnabled(kIdVerifyPassword) && ItemEnabled(kIdVerifyLabel) ? 'V' : 'v';
    s += ItemEnabled(IDOK) ? 'K' : 'k';
    return s;
}

// The states follow the user: the right old password opens the new field, moving on to it locks
// the old one, text in it opens the repeat field and shuts OK, and an equal repeat opens OK again.
TEST_F(PasswordDialogs, TheOldPasswordUnlocksTheNewOneWhichLocksTheOld) {
    ScramblePassword("SECRET");
    const std::string before = Settings.password;
    RunChange({
        [] {
            EXPECT_EQ(WindowText(OpenDialog()), "Password");
            EXPECT_EQ(States(), "Onvk");
            EXPECT_EQ(FocusId(), kIdOldPassword);
            hl::TypeText("secrex");
        },
        [] {
            EXPECT_EQ(States(), "Onvk");  // wrong: the new field stays locked
            hl::KeyPress(VK_BACK);
            hl::TypeText("t");
        },
        [] {
            EXPECT_EQ(States(), "ONvk");  // right: the new field opens, the old stays open
            hl::KeyPress(VK_TAB);
        },
        [] {
            EXPECT_EQ(FocusId(), kIdNewPassword);
            EXPECT_EQ(States(), "oNvK");  // empty new field: OK would remove the password
            hl::TypeText("tide");
        },
        [] {
            EXPECT_EQ(States(), "oNVk");
            hl::KeyPress(VK_TAB);
        },
        [] {
            EXPECT_EQ(FocusId(), kIdVerifyPassword);
            hl::TypeText("TIDX");
        },
        [] {
            EXPECT_EQ(States(), "oNVk");
            hl::KeyPress(VK_BACK);
            hl::TypeText("e");
        },
        [] {
            EXPECT_EQ(States(), "oNVK");  // the same without regard to case
            CaptureFor("change-password");
            ClickItem(IDOK);
        },
    });
    EXPECT_EQ(OpenDialogCount(), 0);
    // The stored form is salted, so a changed value shows merely that something was stored. The
    // two matches below show which password it was.
    EXPECT_NE(Settings.password, before);
    EXPECT_TRUE(PasswordMatches("TIDE"));
    EXPECT_FALSE(PasswordMatches("SECRET"));
}

TEST_F(PasswordDialogs, ClearingTheNewFieldEnablesOkWhichRemovesThePassword) {
    ScramblePassword("SECRET");
    RunChange({
        [] { hl::TypeText("secret"); },
        [] { hl::KeyPress(VK_TAB); },
        [] { hl::TypeText("ab"); },
        [] {
            EXPECT_EQ(States(), "oNVk");
            // Two presses for the two letters typed. With the new field empty again the repeat
            // field locks and OK opens, as if nothing had been typed.
            hl::KeyPress(VK_BACK);
            hl::KeyPress(VK_BACK);
        },
        [] {
            EXPECT_EQ(States(), "oNvK");
            hl::KeyPress(VK_RETURN);
        },
    });
    EXPECT_EQ(OpenDialogCount(), 0);
    EXPECT_STREQ(Settings.password, "");
}

// With no password stored there is nothing to prove, so the old field is locked from the start and
// the focus goes straight to the new one.
TEST_F(PasswordDialogs, WithoutAPasswordOnlyTheNewFieldAndOkAreOpen) {
    RunChange({
        [] {
            EXPECT_EQ(States(), "oNvK");
            EXPECT_EQ(FocusId(), kIdNewPassword);
            hl::KeyPress(VK_RETURN);  // nothing typed: still no password
        },
    });
    EXPECT_EQ(OpenDialogCount(), 0);
    EXPECT_STREQ(Settings.password, "");
}

TEST_F(PasswordDialogs, OkLeavesThePasswordAloneUnlessTheFieldsAgree) {
    struct Case {
        const char* what;
        std::vector<std::function<void()>> steps;
        bool closes;
        const char* matches;  // the password afterwards
    };
    // Enter does not always close the dialog. With a wrong old password it closes and changes
    // nothing, but with a new password typed and not yet repeated it leaves the dialog open.
    const Case cases[] = {
        {"a wrong old password and Enter: closed, unchanged",
         {[] {
             hl::TypeText("wrong");
             hl::KeyPress(VK_RETURN);
         }},
         true,
         "SECRET"},
        {"the message of OK with a wrong old password",
         {[] {
             // Text can be set in disabled fields, and the message sent below does not need an
             // enabled OK button. This gets past the enable states and shows that the handler
             // checks the old password itself.
             SetDlgItemTextA(OpenDialog(), kIdOldPassword, "WRONG");
             SetDlgItemTextA(OpenDialog(), kIdNewPassword, "NEW");
             SetDlgItemTextA(OpenDialog(), kIdVerifyPassword, "NEW");
             SendMessageA(OpenDialog(), WM_COMMAND, IDOK, 0);
         }},
         true,
         "SECRET"},
        {"Enter in the new field before it is repeated: still open",
         {[] { hl::TypeText("secret"); }, [] { hl::KeyPress(VK_TAB); }, [] { hl::TypeText("new"); },
          [] { hl::KeyPress(VK_RETURN); }},
         false,
         "SECRET"},
        {"Cancel after typing everything",
         {[] { hl::TypeText("secret"); }, [] { hl::KeyPress(VK_TAB); }, [] { hl::TypeText("new"); },
          [] { hl::KeyPress(VK_TAB); }, [] { hl::TypeText("new"); }, [] { AltKey('C'); }},
         true,
         "SECRET"},
        {"Alt+O after typing everything",
         {[] { hl::TypeText("secret"); }, [] { hl::KeyPress(VK_TAB); }, [] { hl::TypeText("new"); },
          [] { hl::KeyPress(VK_TAB); }, [] { hl::TypeText("new"); }, [] { AltKey('O'); }},
         true,
         "NEW"},
    };
    for (const Case& c : cases) {
        // Every case starts afresh with the password SECRET, as a case may have replaced it.
        hl::Start({.width = 640, .height = 480, .programName = "tideplay"});
        ResetBaseState();
        ScramblePassword("SECRET");
        std::vector<std::function<void()>> steps = c.steps;
        bool open = false;
        // Runs after the steps of the case. It records whether the dialog is still open and then
        // closes it with Escape, because DialogBoxParamA would otherwise not return.
        steps.push_back([&open] {
            open = OpenDialog() != nullptr;
            if (open) hl::KeyPress(VK_ESCAPE);
        });
        RunChange(steps);
        EXPECT_EQ(open, !c.closes) << c.what;
        EXPECT_TRUE(PasswordMatches(c.matches)) << c.what;
    }
}

}  // namespace
