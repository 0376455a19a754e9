// An INI file of the platform's private-profile services, read and written key by key. Numbers
// are decimal; a value that is not a whole number reads as the default, and booleans are written
// as "1" and "0" and read as numbers (true when not 0).
#pragma once

#include <string>

namespace launcher {

class IniFile {
  public:
    explicit IniFile(std::string fileName) : fileName_(std::move(fileName)) {}
    const std::string& FileName() const { return fileName_; }

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

    // A value that cannot be written raises the general exception (forms::Exception).
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteBool(const std::string& section, const std::string& key, bool value);

  private:
    std::string fileName_;
};

// The whole text as a decimal number with an optional sign; false for anything else (an empty
// text, other characters, a number beyond 32 bits).
bool ReadWholeNumber(const std::string& text, int* value);

}  // namespace launcher
