// The tidelark program as a process on the headless device, with the real engine and content
// pack inside: "/s" unpacks them into the private runtime folder, runs the engine there and
// cleans up after it, whether the engine ends by a key or is killed.
#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "launcher_test_support.h"

extern char** environ;

namespace launcher_test {
namespace {

const char* const kFiles[] = {"tideplay.exe", "RESOURCE.MAP", "RESOURCE.001"};
const char* const kEveryKey[] = {"SourceDir",   "Background",   "Clouds",     "Waves",
                                 "Sounds",      "Password",     "NumDays",    "Introduction",
                                 "CurrentYear", "CurrentMonth", "CurrentDay", "StartTime"};

class TidelarkProgram : public LauncherFolders {
  protected:
    void SetUp() override {
        LauncherFolders::SetUp();
        // No TEMP: the launcher's temporary folder is the platform's private runtime folder.
        unsetenv("TEMP");
    }

    // Starts tidelark /s with the engine pressing its key after `engineMs` of its own time.
    pid_t Start(uint64_t engineMs) {
        pid_t pid = fork();
        if (pid == 0) {
            setenv("TIDE_DEVICE", "headless", 1);
            setenv("TIDE_HEADLESS_MS", std::to_string(engineMs).c_str(), 1);
            setenv("TIDE_CAPTURE", (folder_ / "%p.png").c_str(), 1);
            if (chdir(folder_.path().c_str()) != 0) _exit(126);
            execl(TIDELARK_PATH, TIDELARK_PATH, "/s", static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid;
    }

    // The engine process: a process whose program is the unpacked engine in the private folder.
    pid_t WaitForEngine(std::chrono::seconds limit) {
        const fs::path engine = privateFolder() / "tideplay.exe";
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (DIR* proc = opendir("/proc")) {
                while (dirent* entry = readdir(proc)) {
                    const std::string name = entry->d_name;
                    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
                    std::error_code error;
                    const fs::path exe = fs::read_symlink("/proc/" + name + "/exe", error);
                    if (!error && exe == engine) {
                        closedir(proc);
                        const fs::path cwd = fs::read_symlink("/proc/" + name + "/cwd", error);
                        EXPECT_EQ(cwd, privateFolder());
                        return static_cast<pid_t>(std::stol(name));
                    }
                }
                closedir(proc);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }

    int WaitForExit(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // What every run leaves, however the engine ended.
    void ExpectCleanEnd() {
        for (const char* name : kFiles) EXPECT_FALSE(fs::exists(privateFolder() / name)) << name;
        EXPECT_FALSE(fs::exists(privateFolder() / "display-mode"));
        EXPECT_TRUE(MutexFree(launcher::kMutexName));
        const auto stored = settings();
        for (const char* key : kEveryKey) EXPECT_TRUE(stored.count(key)) << key;
        EXPECT_EQ(stored.at("SourceDir"), privateFolder().string());
        EXPECT_EQ(stored.at("Password"), "");
    }
};

TEST_F(TidelarkProgram, RunsTheEngineFromThePrivateFolderUntilItsKey) {
    // Long enough in the engine's own time to be seen; its headless device then presses a key.
    const pid_t launcher = Start(2000000);
    const pid_t engine = WaitForEngine(std::chrono::seconds(20));
    EXPECT_NE(engine, 0) << "no engine process ran from " << privateFolder();
    EXPECT_EQ(ModeOf(privateFolder()), 0700u);
    EXPECT_EQ(WaitForExit(launcher), 0);
    ExpectCleanEnd();
    // The engine played: its headless device wrote its screen just before the key.
    EXPECT_TRUE(fs::is_regular_file(folder_ / "tideplay.png"));
}

TEST_F(TidelarkProgram, CleansUpWhenTheEngineIsKilled) {
    const pid_t launcher = Start(999999999);
    const pid_t engine = WaitForEngine(std::chrono::seconds(20));
    ASSERT_NE(engine, 0);
    // The saver's mode is in force while the engine runs.
    EXPECT_TRUE(fs::exists(privateFolder() / "display-mode"));
    // The engine and the pack of this very build, byte for byte.
    const fs::path originals[] = {TIDEPLAY_PATH, fs::path(PACK_DIR) / "RESOURCE.MAP",
                                  fs::path(PACK_DIR) / "RESOURCE.001"};
    for (size_t i = 0; i < 3; ++i) {
        const std::string unpacked = ReadText(privateFolder() / kFiles[i]);
        EXPECT_FALSE(unpacked.empty()) << kFiles[i];
        EXPECT_TRUE(unpacked == ReadText(originals[i])) << kFiles[i];
    }
    EXPECT_FALSE(MutexFree(launcher::kMutexName));
    kill(engine, SIGKILL);
    EXPECT_EQ(WaitForExit(launcher), 0);
    ExpectCleanEnd();
}

}  // namespace
}  // namespace launcher_test
