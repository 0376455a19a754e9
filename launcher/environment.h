// The environment values the launcher reads (WINDIR and TEMP).
#pragma once

#include <string>

namespace launcher {

// The variable's value, or an empty text when it is not set.
std::string EnvironmentText(const char* name);

}  // namespace launcher
