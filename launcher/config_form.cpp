// The form's start-up work, its controls and their handlers, and the program body.
#include "launcher/config_form.h"

#include <winapi.h>

#include <cctype>

#include "launcher/environment.h"

namespace launcher {
namespace {

constexpr const char* kCredits = "the Tide suite crew, in C++";
const forms::FontSpec kTimeFont{"Arial", 13, true};

// TidelarkMain fills this before the form exists, because FormShow runs as a callback without
// arguments and still has to learn the mode.
std::string g_commandLine;

// The first two characters of the first argument, lower-cased; empty when there is none.
std::string ModeText(const std::string& commandLine) {
    size_t i = 0;
    while (i < commandLine.size() && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    // Quotes are dropped wherever they stand and protect blanks between them, so "/S" 42 collects
    // /S and returns /s.
    std::string first;
    bool quoted = false;
    for (; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && (c == ' ' || c == '\t')) break;
        first += c;
    }
    // Cutting to two characters drops whatever is joined to the switch: /c:1234 becomes /c. An
    // empty text stays empty.
    std::string mode = first.substr(0, 2);
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold,
    // hence the cast.
    for (char& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return mode;
}

}  // namespace

TForm_TidePlayConfigDialog* Form_TidePlayConfigDialog = nullptr;

// Integer division drops the last two digits, so 1050 would also read 10:00.
std::string TimeText(int position) {
    return std::to_string(position / 100) + ":00";
}

// The Form base is built first because each control needs its window as parent; the members then
// follow in the header's order, which becomes the tab order. The handlers are attached last, so
// none of them runs while the controls are being built.
TForm_TidePlayConfigDialog::TForm_TidePlayConfigDialog()
    : Form("TForm_TidePlayConfigDialog", "Tidelark", 241, 209, "MAINICON"),
      UpDown_StartOfDay(*this, "UpDown_StartOfDay", 96, 8, 25, 49, 0, 2300, 100, 900),
      Check_LoadBackground(*this, "Check_LoadBackground", 8, 64, 105, 17, "&Load Background"),
      Check_Sounds(*this, "Check_Sounds", 8, 88, 97, 17, "&Sounds"),
      Butt_DoneClick(*this, "Butt_DoneClick", 8, 112, 209, 25, "Done"),
      Check_Clouds(*this, "Check_Clouds", 128, 88, 97, 17, "Clouds"),
      Check_Waves(*this, "Check_Waves", 128, 64, 97, 17, "Waves"),
      Label_StartOfDay(*this, "Label_StartOfDay", 8, 24, 73, 16, "Start of day"),
      Label_StartOfDayTime(*this, "Label_StartOfDayTime", 136, 24, 25, 16, "9:00"),
      Image_TidePlayLogo(*this, "Image_TidePlayLogo", 168, 8, 57, 57, "TIDEPLAYLOGO"),
      Label_XPEditionBy(*this, "Label_XPEditionBy", 56, 144, 112, 13, "Windows XP edition by:"),
      Label_ContactInfo(*this, "Label_ContactInfo", 16, 160, 187, 13, kCredits) {
    Label_StartOfDay.SetFont(kTimeFont);
    Label_StartOfDayTime.SetFont(kTimeFont);
    OnShow = [this] { FormShow(); };
    OnClose = [this] { FormClose(); };
    UpDown_StartOfDay.OnClick = [this] { UpDown_StartOfDayClick(); };
    Check_LoadBackground.OnClick = [this] { Check_LoadBackgroundClick(); };
    Check_Sounds.OnClick = [this] { Check_SoundsClick(); };
    Check_Waves.OnClick = [this] { Check_WavesClick(); };
    Check_Clouds.OnClick = [this] { Check_CloudsClick(); };
    Butt_DoneClick.OnClick = [this] { Butt_DoneClickClick(); };
    Form_TidePlayConfigDialog = this;
}

TForm_TidePlayConfigDialog::~TForm_TidePlayConfigDialog() {
    // The global may point to a later form by now, and then it must stay as it is.
    if (Form_TidePlayConfigDialog == this) Form_TidePlayConfigDialog = nullptr;
}

void TForm_TidePlayConfigDialog::FormShow() {
    const std::string mode = ModeText(g_commandLine);
    SettingsIni = std::make_unique<IniFile>(EnvironmentText("WINDIR") + "\\tideplay.ini");
    auto runThing = std::make_unique<TDoRunThing>();

    SettingsIni->WriteString(kSection, "SourceDir", EnvironmentText("TEMP"));
    // Reading with a default and writing the result back keeps values already present and fills in
    // missing keys, so a fresh file gets all four switches on.
    for (const char* key : {"Background", "Clouds", "Waves", "Sounds"})
        SettingsIni->WriteBool(kSection, key, SettingsIni->ReadBool(kSection, key, true));
    // Started through the launcher, the engine never locks the desktop with its own password.
    SettingsIni->WriteString(kSection, "Password", "");
    struct Number {
        const char* key;
        int defaultValue;
    };
    static constexpr Number kCalendar[] = {{"NumDays", 11},       {"Introduction", 12},
                                           {"CurrentYear", 2004}, {"CurrentMonth", 3},
                                           {"CurrentDay", 31},    {"StartTime", 1000}};
    // The same fill-in for numbers: on a fresh file StartTime becomes 1000, so the settings form
    // opens at 10:00 and not at the 9:00 its label was built with.
    for (const Number& n : kCalendar)
        SettingsIni->WriteInteger(kSection, n.key,
                                  SettingsIni->ReadInteger(kSection, n.key, n.defaultValue));

    // Only /s and /c lead anywhere; no argument or another switch ends the program before the
    // window is shown.
    if (mode == "/s") {
        runThing->RunSaver();
        // Closing during OnShow makes Form::Show return before it shows the window, and closing
        // the main form also ends the message loop.
        Close();
    } else if (mode == "/c") {
        PrepareSettingsForm();
    } else {
        forms::Application::Instance().Terminate();
    }
    runThing.reset();
}

void TForm_TidePlayConfigDialog::PrepareSettingsForm() {
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Centres the form: on a 1024 by 768 screen, left is 512 - 120 = 392 and top is 384 - 104 =
    // 280.
    SetPosition(screenWidth / 2 - Width() / 2, screenHeight / 2 - Height() / 2);
    // Rounds down to the full hour, 1050 / 100 * 100 = 1000; SetPosition then limits the result to
    // 0..2300.
    UpDown_StartOfDay.SetPosition(SettingsIni->ReadInteger(kSection, "StartTime", 900) / 100 * 100);
    // UpDown::SetPosition does not call OnClick, so the adjusted value is saved and the caption
    // set by hand.
    SettingsIni->WriteInteger(kSection, "StartTime", UpDown_StartOfDay.Position());
    Label_StartOfDayTime.SetCaption(TimeText(UpDown_StartOfDay.Position()));
    SettingsIni->WriteString(kSection, "Password", "");
    // SetChecked runs the click handler, so each of these four lines also writes the value it has
    // just read back to the file.
    Check_LoadBackground.SetChecked(SettingsIni->ReadBool(kSection, "Background", true));
    Check_Sounds.SetChecked(SettingsIni->ReadBool(kSection, "Sounds", true));
    Check_Clouds.SetChecked(SettingsIni->ReadBool(kSection, "Clouds", true));
    Check_Waves.SetChecked(SettingsIni->ReadBool(kSection, "Waves", true));
}

// Reached through OnClose; from here on the click handlers find no settings object and do nothing.
void TForm_TidePlayConfigDialog::FormClose() {
    SettingsIni.reset();
}

void TForm_TidePlayConfigDialog::UpDown_StartOfDayClick() {
    if (!SettingsIni) return;
    SettingsIni->WriteInteger(kSection, "StartTime", UpDown_StartOfDay.Position());
    Label_StartOfDayTime.SetCaption(TimeText(UpDown_StartOfDay.Position()));
}

void TForm_TidePlayConfigDialog::Check_LoadBackgroundClick() {
    if (SettingsIni) SettingsIni->WriteBool(kSection, "Background", Check_LoadBackground.Checked());
}

void TForm_TidePlayConfigDialog::Check_SoundsClick() {
    if (SettingsIni) SettingsIni->WriteBool(kSection, "Sounds", Check_Sounds.Checked());
}

void TForm_TidePlayConfigDialog::Check_WavesClick() {
    if (SettingsIni) SettingsIni->WriteBool(kSection, "Waves", Check_Waves.Checked());
}

void TForm_TidePlayConfigDialog::Check_CloudsClick() {
    if (SettingsIni) SettingsIni->WriteBool(kSection, "Clouds", Check_Clouds.Checked());
}

// Nothing is saved here, since each handler has already written its change at the click.
void TForm_TidePlayConfigDialog::Butt_DoneClickClick() {
    Close();
}

int TidelarkMain(const char* commandLine) {
    g_commandLine = commandLine ? commandLine : "";
    forms::Application& application = forms::Application::Instance();
    // Must come before CreateForm, because the form's window is created with the application
    // window as its owner. FormShow, which does the real work, runs only inside Run.
    application.Initialize();
    application.SetTitle(kApplicationTitle);
    application.CreateForm<TForm_TidePlayConfigDialog>();
    application.Run();
    return 0;
}

}  // namespace launcher
