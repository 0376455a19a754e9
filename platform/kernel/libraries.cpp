// Loadable libraries by name, over the built-in ones a host program registers, and the system
// version (win_library.h, platform/libraries.h).
#include "platform/libraries.h"

#include <cctype>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform {
namespace {

// NT family, version 6.1, build 7601.
constexpr DWORD kNtFamilyVersion = 0x1DB10106u;

struct Library {
    std::string fileName;
    std::vector<LibraryEntry> entries;
    // Loads not yet matched by FreeLibrary. All loads of one registration share a single handle,
    // so this count decides when that handle dies.
    int loads = 0;
};

struct LibraryTable {
    // Keyed by the upper-case file name without its folder.
    std::map<std::string, std::shared_ptr<Library>> registered;
    // Every library with loads outstanding, by the handle handed out.
    std::map<uintptr_t, std::shared_ptr<Library>> loaded;
    // Grows by 0x10000 for each handle given out (0x7A000000, then 0x7A010000) and is not wound
    // back, even by ForgetLibraries, so a stale handle does not come to mean a newer library.
    uintptr_t nextHandle = 0x7A000000u;
    DWORD version = kNtFamilyVersion;
};

LibraryTable& Table() {
    static LibraryTable table;
    return table;
}

// "C:\LIB\Tide.dll" and "tide.DLL" both give "TIDE.DLL". No extension is added, so "tide" is a
// different key.
std::string KeyOf(const std::string& fileName) {
    size_t slash = fileName.find_last_of("/\\:");
    std::string key = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Compares the object, not the name: a library registered again under the same name counts as not
// loaded yet. 0 means no handle.
uintptr_t HandleOf(const std::shared_ptr<Library>& library) {
    for (const auto& [handle, held] : Table().loaded)
        if (held == library) return handle;
    return 0;
}

}  // namespace

// Registering a name again replaces the entry with a count of 0. A copy still loaded lives on
// through the loaded map, and its old handle keeps finding the old entries.
void RegisterLibrary(const std::string& fileName, std::vector<LibraryEntry> entries) {
    auto library = std::make_shared<Library>();
    library->fileName = fileName;
    library->entries = std::move(entries);
    Table().registered[KeyOf(fileName)] = std::move(library);
}

void ForgetLibraries() {
    Table().registered.clear();
    Table().loaded.clear();
}

int LibraryLoadCount(const std::string& fileName) {
    auto found = Table().registered.find(KeyOf(fileName));
    return found == Table().registered.end() ? 0 : found->second->loads;
}

void SetReportedVersion(DWORD version) {
    Table().version = version;
}

void ResetReportedVersion() {
    Table().version = kNtFamilyVersion;
}

}  // namespace platform

using platform::Table;

HMODULE WINAPI LoadLibraryA(LPCSTR fileName) {
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto found = Table().registered.find(platform::KeyOf(fileName));
    if (found == Table().registered.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    const std::shared_ptr<platform::Library>& library = found->second;
    uintptr_t handle = platform::HandleOf(library);
    if (!handle) {
        handle = Table().nextHandle;
        Table().nextHandle += 0x10000u;
        Table().loaded[handle] = library;
    }
    ++library->loads;
    return reinterpret_cast<HMODULE>(handle);
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName) {
    auto found = Table().loaded.find(reinterpret_cast<uintptr_t>(module));
    if (found == Table().loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Windows callers may pass an ordinal in place of the name pointer; values up to 0xFFFF are
    // such numbers and must not be read as text. They end in ERROR_PROC_NOT_FOUND.
    if (procName && reinterpret_cast<uintptr_t>(procName) > 0xFFFFu)
        for (const platform::LibraryEntry& entry : found->second->entries)
            if (entry.name == procName) return entry.address;
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    auto found = Table().loaded.find(reinterpret_cast<uintptr_t>(module));
    if (found == Table().loaded.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Two loads need two frees. The last one drops the handle, but the library stays registered,
    // so a later load succeeds with a new handle.
    if (--found->second->loads <= 0) {
        found->second->loads = 0;
        Table().loaded.erase(found);
    }
    return TRUE;
}

// Packed as Windows does: in 0x1DB10106 the low byte is major 6, the next is minor 1, and the high
// word 0x1DB1 is build 7601.
DWORD WINAPI GetVersion(void) {
    return Table().version;
}
