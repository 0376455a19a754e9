// The sub-commands of resarc. Each lives in its own file and is listed once in command_table.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace resarc {

struct Command {
    const char* name;
    const char* summary;  // one line for the overview
    // argv[0] is the sub-command's name; returns the exit status.
    int (*run)(int argc, char** argv);
};

std::span<const Command> Commands();

int RunList(int argc, char** argv);
int RunExtract(int argc, char** argv);
int RunPack(int argc, char** argv);
int RunChunks(int argc, char** argv);
int RunDecode(int argc, char** argv);
int RunEncode(int argc, char** argv);
int RunRender(int argc, char** argv);
int RunGallery(int argc, char** argv);

// Shared helpers.
bool WantsHelp(int argc, char** argv);
// Prints "resarc <command>: <message>" and the usage to standard error; returns 2.
int UsageError(const char* command, const std::string& message, const char* usage);
// Prints "resarc <command>: <message>" to standard error; returns 1.
int Fail(const char* command, const std::string& message);
bool ReadAll(std::FILE* file, std::vector<uint8_t>* data);
bool WriteAll(std::FILE* file, std::span<const uint8_t> data);
bool ParseMethod(const char* text, int* method);

}  // namespace resarc
