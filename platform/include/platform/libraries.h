// Built-in libraries that LoadLibraryA finds (win_library.h), and the version GetVersion
// reports. A host program or a test registers what a program may load by name.
#pragma once

#include <winapi.h>

#include <string>
#include <utility>
#include <vector>

namespace platform {

struct LibraryEntry {
    std::string name;  // as GetProcAddress is asked for it
    FARPROC address = nullptr;
};

// Registers a library under a file name ("PASSWORD.CPL"); a second registration of the same name
// replaces the first. Loaded copies of a replaced library stay valid until they are freed.
void RegisterLibrary(const std::string& fileName, std::vector<LibraryEntry> entries);
// Drops every registered library and every load count.
void ForgetLibraries();
// How many times the named library is loaded now (loads minus frees).
int LibraryLoadCount(const std::string& fileName);

// The value GetVersion reports from now on (tests: a Windows 95-family system has the top bit
// set). ResetReportedVersion goes back to the NT-family value.
void SetReportedVersion(DWORD version);
void ResetReportedVersion();

}  // namespace platform
