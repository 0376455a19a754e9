// Plays wave files from memory through sndPlaySoundA at given times, then ends; for the tests of
// the SDL device's sound.
// Usage: sound_player FILE MS [FILE MS ...] END_MS   (times after the start)
#include <winapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A run of spaces gives no empty words, and the end of the line is handled like a space so that
// the last word is stored before the loop stops. There is no quoting: a path that holds a space
// becomes two words.
std::vector<std::string> Words(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line;; ++p) {
        if (*p == ' ' || *p == '\0') {
            if (!word.empty()) words.push_back(word);
            word.clear();
            if (!*p) break;
        } else {
            word.push_back(*p);
        }
    }
    return words;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    std::vector<std::string> words = Words(commandLine);
    // Pairs plus the end time make an odd count: "a.wav 0 b.wav 200 900" is five words. An empty
    // line gives none and is refused too, so back() below has a word to return.
    if (words.size() % 2 != 1) {
        std::fprintf(stderr, "usage: sound_player FILE MS [FILE MS ...] END_MS\n");
        return 2;
    }
    struct Play {
        std::vector<char> wave;
        DWORD atMs;
    };
    std::vector<Play> plays;
    for (size_t i = 0; i + 1 < words.size(); i += 2) {
        FILE* file = std::fopen(words[i].c_str(), "rb");
        if (!file) {
            std::fprintf(stderr, "sound_player: cannot read %s\n", words[i].c_str());
            return 1;
        }
        Play play;
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            play.wave.insert(play.wave.end(), chunk, chunk + n);
        std::fclose(file);
        play.atMs = static_cast<DWORD>(std::strtoul(words[i + 1].c_str(), nullptr, 10));
        plays.push_back(std::move(play));
    }
    const DWORD endMs = static_cast<DWORD>(std::strtoul(words.back().c_str(), nullptr, 10));
    // Taken after the files are loaded, so reading them does not use up the play times.
    const DWORD start = GetTickCount();
    size_t next = 0;
    // The unsigned difference stays right when the tick count wraps past zero.
    while (GetTickCount() - start < endMs) {
        while (next < plays.size() && GetTickCount() - start >= plays[next].atMs) {
            // SND_ASYNC returns while the sound still plays from this memory, so plays must stay
            // unchanged until the program ends.
            sndPlaySoundA(plays[next].wave.data(), SND_ASYNC | SND_NODEFAULT | SND_MEMORY);
            ++next;
        }
        Sleep(5);
    }
    return 0;
}
