// RunSaver: lock, unpack, switch the display, run and wait, clean up, restore, unlock.
#include "launcher/run_saver.h"

#include <winapi.h>

#include <string>

#include "launcher/environment.h"
#include "launcher/forms.h"
#include "launcher/streams.h"

namespace launcher {
namespace {

constexpr const char* kCaption = "Error";
constexpr DWORD kPollMs = 50;

bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ShowError(const char* text) {
    MessageBoxA(forms::Application::Instance().Handle(), text, kCaption, MB_OK);
}

// The single-instance lock, closed on every way out of the run.
class Lock {
  public:
    explicit Lock(HANDLE handle) : handle_(handle) {}
    ~Lock() { Close(); }
    void Close() {
        if (handle_) CloseHandle(handle_);
        handle_ = nullptr;
    }

  private:
    HANDLE handle_;
};

// The display mode the run switched to, put back on every way out of the run that switched it.
class DisplaySwitch {
  public:
    // Reads the display's stored mode, then asks for the saver's mode for this program only.
    DisplaySwitch() {
        saved_.dmSize = sizeof saved_;
        EnumDisplaySettingsA(nullptr, ENUM_REGISTRY_SETTINGS, &saved_);
        DEVMODEA wanted{};
        wanted.dmSize = sizeof wanted;
        wanted.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
        wanted.dmBitsPerPel = 16;
        wanted.dmPelsWidth = 640;
        wanted.dmPelsHeight = 480;
        switched_ = ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
    }
    ~DisplaySwitch() { Restore(); }
    bool Switched() const { return switched_; }
    void Restore() {
        if (!switched_) return;
        switched_ = false;
        ChangeDisplaySettingsA(&saved_, CDS_UPDATEREGISTRY);
    }

  private:
    DEVMODEA saved_{};
    bool switched_ = false;
};

void Unpack(const std::string& folder) {
    // An unset temporary folder would put a program into the root of the drive.
    if (folder.empty()) throw forms::Exception("There is no temporary folder");
    for (const EmbeddedFile& file : kEmbeddedFiles) {
        const std::string path = folder + "\\" + file.fileName;
        if (FileExists(path)) DeleteFileA(path.c_str());
        ResourceStream source(file.resource);
        FileStream target(path);
        target.CopyFrom(source);
    }
}

void RunEngine(const std::string& folder) {
    const std::string program = folder + "\\" + kEmbeddedFiles[0].fileName;
    SHELLEXECUTEINFOA start{};
    start.cbSize = sizeof start;
    start.fMask = SEE_MASK_NOCLOSEPROCESS;
    start.hwnd = forms::Application::Instance().Handle();
    start.lpVerb = nullptr;
    start.lpFile = program.c_str();
    start.lpParameters = "/s";
    start.lpDirectory = folder.c_str();
    start.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExA(&start) || !start.hProcess) {
        ShowError("Sorry, an error occurred while launching Pakkel saver...");
        return;
    }
    // The launcher stays responsive while it waits; the engine's exit code is read and left.
    DWORD exitCode = 0;
    do {
        forms::Application::Instance().ProcessMessages();
        GetExitCodeProcess(start.hProcess, &exitCode);
    } while (WaitForSingleObject(start.hProcess, kPollMs) == WAIT_TIMEOUT);
    CloseHandle(start.hProcess);
}

void RemoveFiles(const std::string& folder) {
    for (const char* name : {"RESOURCE.MAP", "RESOURCE.001", "tideplay.exe"}) {
        const std::string path = folder + "\\" + name;
        if (FileExists(path)) DeleteFileA(path.c_str());
    }
}

}  // namespace

void TDoRunThing::RunSaver() {
    try {
        Lock lock(CreateMutexA(nullptr, TRUE, kMutexName));
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            // Another launcher runs the saver: this one ends and touches nothing.
            forms::Application::Instance().Terminate();
            return;
        }
        const std::string folder = EnvironmentText("TEMP");
        Unpack(folder);
        DisplaySwitch display;
        if (!display.Switched()) {
            // The files stay until the next run replaces them.
            ShowError("Resolution change not succesful!");
        } else {
            RunEngine(folder);
            RemoveFiles(folder);
            display.Restore();
        }
        lock.Close();
    } catch (const forms::Exception&) {
        ShowError("Sorry, something went wrong");
    }
}

}  // namespace launcher
