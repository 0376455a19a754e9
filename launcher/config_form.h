// The launcher's one form, TForm_TidePlayConfigDialog: where every start of the program does
// its work (FormShow), and the small settings form of "/c" that edits the start of the island's
// day and four switches of the engine's settings file directly.
#pragma once

#include <memory>
#include <string>

#include "launcher/forms.h"
#include "launcher/ini_file.h"
#include "launcher/run_saver.h"

namespace launcher {

inline constexpr const char* kSection = "ScreenSaver.Tidelark";
inline constexpr const char* kApplicationTitle = "Pakkel Screensaver";

// "9:00" for 900: the hour of a start time, without a leading zero.
std::string TimeText(int position);

class TForm_TidePlayConfigDialog : public forms::Form {
  public:
    TForm_TidePlayConfigDialog();
    ~TForm_TidePlayConfigDialog() override;

    // The controls, in their tab order as they are created; labels and the picture take no
    // focus.
    forms::UpDown UpDown_StartOfDay;
    forms::CheckBox Check_LoadBackground;
    forms::CheckBox Check_Sounds;
    forms::Button Butt_DoneClick;
    forms::CheckBox Check_Clouds;
    forms::CheckBox Check_Waves;
    forms::Label Label_StartOfDay;
    forms::Label Label_StartOfDayTime;
    forms::Image Image_TidePlayLogo;
    forms::Label Label_XPEditionBy;
    forms::Label Label_ContactInfo;

    // The settings file, from the start of FormShow until FormClose.
    std::unique_ptr<IniFile> SettingsIni;

    void FormShow();
    void FormClose();
    void UpDown_StartOfDayClick();
    void Check_LoadBackgroundClick();
    void Check_SoundsClick();
    void Check_WavesClick();
    void Check_CloudsClick();
    void Butt_DoneClickClick();

  private:
    void PrepareSettingsForm();
};

// The form the program made (NULL when none is there).
extern TForm_TidePlayConfigDialog* Form_TidePlayConfigDialog;

// The program body: the application object, its title, the form and the message loop.
int TidelarkMain(const char* commandLine);

}  // namespace launcher
