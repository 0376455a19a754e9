// Reading a dialog template in the system's binary layout (DLGTEMPLATE or DLGTEMPLATEEX) into
// a plain record. Texts are UTF-16 in the template; the layer's texts are bytes, so characters
// above 255 read as '?'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "win_user.h"

namespace platform::user::dialogs {

// A name or number field: a text, an ordinal (0xFFFF and a number), or nothing.
struct TemplateName {
    bool ordinal = false;
    uint16_t id = 0;
    std::string text;
    bool Empty() const { return !ordinal && text.empty(); }
};

struct TemplateItem {
    DWORD style = 0, exStyle = 0, helpId = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    TemplateName className;
    TemplateName title;
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    bool extended = false;
    DWORD style = 0, exStyle = 0, helpId = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    TemplateName menu, className;
    std::string caption;
    bool hasFont = false;
    int pointSize = 0, weight = 0;
    bool italic = false;
    int charset = 0;
    std::string faceName;
    std::vector<TemplateItem> items;
};

// Reads `size` bytes (or, with size 0, as far as the template goes: a template passed by
// pointer alone). False when the bytes end before the template does.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out);

// The class name of a predefined control ordinal (0x80 Button ... 0x85 ComboBox), or NULL.
const char* PredefinedClassName(uint16_t ordinal);

}  // namespace platform::user::dialogs
