// Private-profile INI files.
//
// A file is read as a list of lines, each keeping its own line ending, so that a write changes
// only the lines it must and leaves every other section, key, comment, blank line and line
// ending as it was. A write builds the whole new file in a temporary file in the same folder,
// syncs it and renames it over the old one: the old settings are either wholly there or wholly
// replaced, never half written.
//
// A damaged file is read as far as it is sound: parsing stops at the first line holding a NUL
// byte, and everything from there on is kept byte for byte but never interpreted.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/host_ini.h"
#include "kernel/host_paths.h"
#include "win_kernel.h"

namespace platform {
namespace {

std::atomic<bool> g_failBeforeRename{false};

// Files larger than this are not settings files; reading stops there and writes are refused,
// so nothing beyond it is ever lost.
constexpr size_t kMaxFileBytes = 64u << 20;

enum class Kind { Blank, Comment, Section, Key, Other, Unsound };

struct Line {
    std::string text;  // without its line ending
    std::string eol;   // "\r\n", "\n" or "" (last line without one)
    Kind kind = Kind::Other;
    std::string name;   // section or key name, trimmed
    std::string value;  // key value, trimmed, as it stands in the file
};

struct IniFile {
    std::vector<Line> lines;
    size_t soundEnd = 0;  // lines from here on are not interpreted
    bool existed = false;
    bool unusable = false;  // something is there that cannot be read as a regular file
    bool tooLarge = false;
    mode_t mode = 0;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const char* b) {
    return _stricmp(a.c_str(), b) == 0;
}

void Classify(Line& line) {
    std::string trimmed = Trim(line.text);
    if (trimmed.empty()) {
        line.kind = Kind::Blank;
    } else if (trimmed[0] == ';') {
        line.kind = Kind::Comment;
    } else if (trimmed[0] == '[' && trimmed.find(']') != std::string::npos) {
        // Text after the closing bracket is ignored; a line that lacks one is no header.
        line.kind = Kind::Section;
        line.name = Trim(trimmed.substr(1, trimmed.find(']') - 1));
    } else if (size_t eq = trimmed.find('='); eq != std::string::npos) {
        line.kind = Kind::Key;
        line.name = Trim(trimmed.substr(0, eq));
        line.value = Trim(trimmed.substr(eq + 1));
    } else {
        line.kind = Kind::Other;
    }
}

// The file named by `fileName`: a bare name lives in the Windows folder.
std::string ProfilePath(const char* fileName) {
    if (!fileName || !*fileName) return "";
    bool bare = !std::strchr(fileName, '/') && !std::strchr(fileName, '\\') &&
                !(fileName[0] && fileName[1] == ':');
    if (!bare) return ResolvePath(fileName);
    std::string folder = WindowsFolder();
    if (folder.empty()) return "";
    return ResolvePath((folder + "/" + fileName).c_str());
}

IniFile Load(const std::string& path) {
    IniFile file;
    if (path.empty()) return file;
    // Not blocking, so that a named pipe in the file's place cannot stall the caller; a regular
    // file reads the same either way.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only a name that names nothing is a missing file. Anything else that cannot be opened
        // (no permission, a link to nothing, a folder on the way that cannot be searched) is
        // somebody's file that must not be replaced by one made from nothing.
        struct stat st;
        file.unusable = errno != ENOENT || lstat(path.c_str(), &st) == 0;
        return file;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        file.unusable = true;
        return file;
    }
    file.existed = true;
    file.mode = st.st_mode & 07777;
    std::string bytes;
    char chunk[65536];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            // What was read is still read; but a write would lose the part that was not.
            file.unusable = true;
            break;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<size_t>(got) > kMaxFileBytes) {
            file.tooLarge = true;
            bytes.append(chunk, kMaxFileBytes - bytes.size());
            break;
        }
        bytes.append(chunk, static_cast<size_t>(got));
    }
    close(fd);

    size_t pos = 0;
    bool sound = true;
    while (pos < bytes.size()) {
        size_t newline = bytes.find('\n', pos);
        Line line;
        if (newline == std::string::npos) {
            line.text = bytes.substr(pos);
            pos = bytes.size();
        } else {
            size_t end = newline;
            if (end > pos && bytes[end - 1] == '\r') {
                --end;
                line.eol = "\r\n";
            } else {
                line.eol = "\n";
            }
            line.text = bytes.substr(pos, end - pos);
            pos = newline + 1;
        }
        if (sound && line.text.find('\0') != std::string::npos) {
            sound = false;
            file.soundEnd = file.lines.size();
        }
        if (sound)
            Classify(line);
        else
            line.kind = Kind::Unsound;
        file.lines.push_back(std::move(line));
    }
    if (sound) file.soundEnd = file.lines.size();
    return file;
}

// Calls f(index) for every line of every section named `section` (duplicates included),
// the header excepted, in file order.
template <typename F>
void ForEachLineOfSection(const IniFile& file, const char* section, F f) {
    bool inside = false;
    for (size_t i = 0; i < file.soundEnd; ++i) {
        const Line& line = file.lines[i];
        if (line.kind == Kind::Section) {
            inside = SameName(line.name, section);
            continue;
        }
        if (inside) f(i);
    }
}

// The first line holding `key` in `section`, or -1.
long FindKey(const IniFile& file, const char* section, const char* key) {
    long found = -1;
    ForEachLineOfSection(file, section, [&](size_t i) {
        const Line& line = file.lines[i];
        if (found < 0 && line.kind == Kind::Key && SameName(line.name, key))
            found = static_cast<long>(i);
    });
    return found;
}

// Windows hands back a value without one pair of enclosing quotes.
std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        return value.substr(1, value.size() - 2);
    return value;
}

bool LookUp(const char* section, const char* key, const char* fileName, std::string* value) {
    IniFile file = Load(ProfilePath(fileName));
    long index = FindKey(file, section, key);
    if (index < 0) return false;
    *value = Unquote(file.lines[static_cast<size_t>(index)].value);
    return true;
}

// Copies a NUL-separated list ended by a second NUL, truncated as Windows does: when it does not
// fit, the last name is cut, two NULs end the buffer, and the result is size - 2.
DWORD CopyList(const std::vector<std::string>& names, char* buffer, DWORD size) {
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    size_t used = 0;
    for (const std::string& name : names) {
        if (used + name.size() + 2 > size) {
            size_t room = used < size - 2 ? size - 2 - used : 0;
            std::memcpy(buffer + used, name.data(), room);
            buffer[size - 2] = '\0';
            buffer[size - 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, name.c_str(), name.size() + 1);
        used += name.size() + 1;
    }
    if (used == 0) {
        buffer[0] = buffer[1] = '\0';
        return 0;
    }
    buffer[used] = '\0';
    return static_cast<DWORD>(used);
}

void AddUnique(std::vector<std::string>& names, const std::string& name) {
    for (const std::string& known : names)
        if (_stricmp(known.c_str(), name.c_str()) == 0) return;
    names.push_back(name);
}

DWORD CopyText(const std::string& text, char* buffer, DWORD size) {
    size_t count = text.size() < size ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return static_cast<DWORD>(count);
}

bool HasLineBreak(const char* text) {
    return text && std::strpbrk(text, "\r\n");
}

// Names and values that the file format could not hold, or that would read back as something
// else, are refused instead of being written.
bool ValidForWrite(const char* section, const char* key, const char* value) {
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    if (std::strchr(section, ']')) return false;
    if (key) {
        std::string name = Trim(key);
        if (name.empty() || std::strchr(key, '=') || name[0] == '[' || name[0] == ';') return false;
    }
    return true;
}

std::string Serialize(const IniFile& file) {
    std::string out;
    for (const Line& line : file.lines) {
        out += line.text;
        out += line.eol;
    }
    return out;
}

// The line ending new lines get: the file's own, or CRLF for a new file, as Windows writes.
std::string StyleOf(const IniFile& file) {
    for (const Line& line : file.lines)
        if (!line.eol.empty()) return line.eol;
    return "\r\n";
}

Line MakeLine(const std::string& text, const std::string& eol) {
    Line line;
    line.text = text;
    line.eol = eol;
    Classify(line);
    return line;
}

void Insert(IniFile& file, size_t at, Line line) {
    // The line before a new one must end, or the two would run together.
    if (at > 0 && file.lines[at - 1].eol.empty()) file.lines[at - 1].eol = line.eol;
    file.lines.insert(file.lines.begin() + static_cast<long>(at), std::move(line));
    ++file.soundEnd;
}

void EraseLines(IniFile& file, std::vector<size_t> indices) {
    for (size_t n = indices.size(); n-- > 0;) {
        file.lines.erase(file.lines.begin() + static_cast<long>(indices[n]));
        --file.soundEnd;
    }
}

void SetKey(IniFile& file, const char* section, const char* key, const char* value) {
    std::string eol = StyleOf(file);
    long index = FindKey(file, section, key);
    if (index >= 0) {
        Line& line = file.lines[static_cast<size_t>(index)];
        line.text = line.name + "=" + value;
        line.value = Trim(value);
        return;
    }
    // A new key goes after the last key of the section's first occurrence.
    long header = -1;
    for (size_t i = 0; i < file.soundEnd && header < 0; ++i)
        if (file.lines[i].kind == Kind::Section && SameName(file.lines[i].name, section))
            header = static_cast<long>(i);
    std::string text = Trim(key) + "=" + value;
    if (header >= 0) {
        size_t at = static_cast<size_t>(header) + 1;
        for (size_t i = at; i < file.soundEnd && file.lines[i].kind != Kind::Section; ++i)
            if (file.lines[i].kind == Kind::Key) at = i + 1;
        Insert(file, at, MakeLine(text, eol));
        return;
    }
    // A new section goes at the end of what can be read, set off by a blank line.
    size_t at = file.soundEnd;
    if (at > 0 && file.lines[at - 1].kind != Kind::Blank) Insert(file, at++, MakeLine("", eol));
    Insert(file, at++, MakeLine("[" + std::string(section) + "]", eol));
    Insert(file, at, MakeLine(text, eol));
}

void DeleteKey(IniFile& file, const char* section, const char* key) {
    std::vector<size_t> doomed;
    ForEachLineOfSection(file, section, [&](size_t i) {
        if (file.lines[i].kind == Kind::Key && SameName(file.lines[i].name, key))
            doomed.push_back(i);
    });
    EraseLines(file, doomed);
}

void DeleteSection(IniFile& file, const char* section) {
    std::vector<size_t> doomed;
    bool inside = false;
    for (size_t i = 0; i < file.soundEnd; ++i) {
        if (file.lines[i].kind == Kind::Section) inside = SameName(file.lines[i].name, section);
        if (inside) doomed.push_back(i);
    }
    EraseLines(file, doomed);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Replaces `path` with `bytes`: temporary file in the same folder, sync, rename, sync folder.
bool ReplaceFile(const std::string& path, const std::string& bytes, const IniFile& old) {
    size_t slash = path.find_last_of('/');
    std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp = folder + "/." + base + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    // A file that existed keeps its permissions; a new one is private to the user.
    bool ok =
        fchmod(fd, old.existed ? old.mode : 0600) == 0 && WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    if (ok && g_failBeforeRename.load()) ok = false;
    if (!ok || rename(name.data(), path.c_str()) != 0) {
        unlink(name.data());
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

}  // namespace

void SetIniFailBeforeRename(bool on) {
    g_failBeforeRename.store(on);
}

}  // namespace platform

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                      DWORD size, LPCSTR fileName) {
    using namespace platform;
    if (!buffer || size == 0) return 0;
    if (!section || !key) {
        IniFile file = Load(ProfilePath(fileName));
        std::vector<std::string> names;
        if (!section) {
            for (size_t i = 0; i < file.soundEnd; ++i)
                if (file.lines[i].kind == Kind::Section) AddUnique(names, file.lines[i].name);
        } else {
            ForEachLineOfSection(file, section, [&](size_t i) {
                if (file.lines[i].kind == Kind::Key) AddUnique(names, file.lines[i].name);
            });
        }
        return CopyList(names, buffer, size);
    }
    std::string value;
    if (!LookUp(section, key, fileName, &value)) {
        // The default loses its trailing blanks, as Windows does.
        value = defaultValue ? defaultValue : "";
        while (!value.empty() && IsBlank(value.back())) value.pop_back();
    }
    return CopyText(value, buffer, size);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
    std::string value;
    if (!section || !key || !platform::LookUp(section, key, fileName, &value) || value.empty())
        return static_cast<UINT>(defaultValue);
    const char* p = value.c_str();
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    // Leading digits only; the number wraps as 32-bit arithmetic does rather than overflowing.
    UINT result = 0;
    while (*p >= '0' && *p <= '9') result = result * 10u + static_cast<UINT>(*p++ - '0');
    return negative ? 0u - result : result;
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    using namespace platform;
    if (!section) {
        // All three NULL asks to flush a cache; there is none.
        if (!key && !value) return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidForWrite(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = ProfilePath(fileName);
    if (path.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    // Through a symbolic link the file it names is replaced, not the link.
    if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    IniFile file = Load(path);
    if (file.tooLarge) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // What cannot be read is never replaced, and a file the caller may not write is refused, as
    // Windows refuses to open it for writing (the folder alone would allow the replacement).
    if (file.unusable ||
        (file.existed && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string before = Serialize(file);
    if (!key)
        DeleteSection(file, section);
    else if (!value)
        DeleteKey(file, section, key);
    else
        SetKey(file, section, key, value);
    std::string after = Serialize(file);
    if (after == before && (file.existed || after.empty())) return TRUE;
    return ReplaceFile(path, after, file) ? TRUE : FALSE;
}

DWORD WINAPI GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size) {
    return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, "WIN.INI");
}

UINT WINAPI GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue) {
    return GetPrivateProfileIntA(section, key, defaultValue, "WIN.INI");
}

BOOL WINAPI WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileStringA(section, key, value, "WIN.INI");
}
