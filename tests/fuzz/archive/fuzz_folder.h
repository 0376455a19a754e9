// Runs each input in a private current folder of the fuzz target (the archive reads its files
// from the current folder) and goes back afterwards, so that libFuzzer's own relative paths
// (corpus and artifacts) keep working.
//
// The folder belongs to one process: its name carries the process id and a random part made by
// mkdtemp, so the workers of -jobs and -fork, each a process of its own, never write each other's
// inputs. It is removed when the process ends normally; after a crash it stays for a look.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class FuzzFolder {
  public:
    explicit FuzzFolder(const char* name) {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        std::filesystem::current_path(Folder(name), ec);
    }
    ~FuzzFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    static void Write(const char* file, const uint8_t* data, size_t size) {
        std::FILE* out = std::fopen(file, "wb");
        if (!out) return;
        if (size) std::fwrite(data, 1, size, out);
        std::fclose(out);
    }

    // This process's folder for the target name, made on first use.
    static const std::filesystem::path& Folder(const char* name) {
        static Owned folder;
        // A process forked after the folder was made gets one of its own.
        if (folder.path.empty() || folder.owner != ::getpid()) {
            folder.owner = ::getpid();
            folder.path = Make(name);
        }
        return folder.path;
    }

  private:
    struct Owned {
        std::filesystem::path path;
        pid_t owner = 0;
        ~Owned() {
            std::error_code ec;
            if (!path.empty() && owner == ::getpid()) std::filesystem::remove_all(path, ec);
        }
    };

    static std::filesystem::path Make(const char* name) {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::string pattern = (base / (std::string("tide-fuzz-") + name + "-" +
                                       std::to_string(::getpid()) + "-XXXXXX"))
                                  .string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) {
            std::perror("fuzz: cannot make a private folder");
            std::abort();
        }
        return std::filesystem::path(buffer.data());
    }

    std::filesystem::path previous_;
};
