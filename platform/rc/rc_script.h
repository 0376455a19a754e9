// The resource compiler's model of a resource script and its reader.
//
// The reader takes the usual resource-script syntax, for the statements the programs use:
//   #include "ids.h"  #define NAME value  #undef  #ifdef / #ifndef / #if / #elif / #else / #endif
//   STRINGTABLE [options] BEGIN id "text" ... END
//   name ICON "file.ico"     name CURSOR "file.cur"     name BITMAP "file.bmp"
//   name RCDATA "file"       name TYPE "file"  (a custom type such as WAVE)
//   name RCDATA BEGIN 1, 2L, "text" ... END   (inline data; numbers are 16-bit, 32-bit with L)
// A name or type is a number (or a #define that gives one) or else a text, kept in upper case.
//   name DIALOG x, y, cx, cy / name DIALOGEX x, y, cx, cy [, helpid]
//     [STYLE s] [EXSTYLE s] [CAPTION "text"] [FONT size, "face" [, weight, italic, charset]]
//     [MENU m] [CLASS c] BEGIN controls END
//   with the controls CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX,
//   AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, STATE3, AUTO3STATE, GROUPBOX, EDITTEXT,
//   COMBOBOX, LISTBOX, SCROLLBAR and ICON; styles may clear a default with NOT. Dialogs are
//   stored in the system's binary template layout (DLGTEMPLATE or DLGTEMPLATEEX).
// Files included from .h or .c files contribute their preprocessor directives only.
// Statements the compiler does not know yet (MENU, ...) are errors, so a script never loses a
// resource silently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rc {

struct Key {
    uint16_t id = 0;   // a number when text is empty
    std::string text;  // upper case
    bool operator==(const Key& o) const { return id == o.id && text == o.text; }
};

inline constexpr uint16_t kTypeCursor = 1;
inline constexpr uint16_t kTypeBitmap = 2;
inline constexpr uint16_t kTypeDialog = 5;
inline constexpr uint16_t kTypeRcData = 10;
inline constexpr uint16_t kTypeGroupCursor = 12;
inline constexpr uint16_t kTypeGroupIcon = 14;

struct Entry {
    Key type;
    Key name;
    // Either a part of a file (path, offset, size) or bytes given in the script.
    std::string path;
    uint64_t offset = 0;
    uint64_t size = 0;
    std::vector<uint8_t> bytes;
    bool inlineData = false;
    std::string where;  // "script.rc:12", for messages
};

struct String {
    uint16_t id = 0;
    std::string text;
};

struct Script {
    std::vector<Entry> entries;
    std::vector<String> strings;
    std::vector<std::string> dependencies;  // the script, its includes and the data files
};

struct Options {
    std::vector<std::string> includeDirs;
    std::vector<std::pair<std::string, std::string>> defines;  // -D NAME=VALUE
};

// Reads the script and every file it names. On failure returns false with `error` set to a
// message of the form "file:line: error: ...".
bool ReadScript(const std::string& path, const Options& options, Script* out, std::string* error);

// The generated C++ source that registers the script's table at start.
std::string GenerateSource(const Script& script, const std::string& scriptName);

// The make-style dependency list of `output`.
std::string GenerateDepfile(const Script& script, const std::string& output);

}  // namespace rc
