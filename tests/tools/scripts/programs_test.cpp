// scriptasm and playscene run as programs: their files, output and exit status.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/bytes.h"
#include "support/island_archive.h"
#include "support/temp_folder.h"
#include "tools/archive_tools/archive_writer.h"
#include "tools/archive_tools/chunk_builder.h"
#include "tools/script_tools/script_text.h"

namespace {

namespace fs = std::filesystem;

// Runs scriptasm and playscene as child processes and judges them by exit status, printed text,
// files left behind and, for some inputs, peak memory. Each test owns a temporary folder, fills it
// with script text or an archive built in process, hands a quoted command line to RunCommand, and
// checks the Result. Frames come back through ReadPng and are compared pixel by pixel at places
// worked out from the scripts. RunCommand keeps its two capture files in the folder it is given,
// so a later run there overwrites them; a Result holds its own copies.
struct Result {
    int status = -1;  // the exit status; -1 when the program ended by a signal
    std::string out, err;
    long peakKilobytes = 0;  // the largest resident size the program reached
};

// Runs a command line; stdout and stderr are collected through files. A helper process runs it,
// so that the peak memory its children report is the command's alone.
Result RunCommand(const std::string& command, const fs::path& dir) {
    // Fixed names, so runs that share a folder must follow one another; two at once would write
    // over each other's output.
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    // exec replaces the shell that std::system starts with the program itself. A program killed by
    // a signal then shows as killed in the wait status; with the shell still in between it would
    // look like a normal exit with 128 plus the signal. It also means command must be one simple
    // command, not a list.
    const std::string line =
        "exec " + command + " >'" + out.string() + "' 2>'" + err.string() + "'";
    Result r;
    int channel[2];
    if (::pipe(channel) != 0) return r;
    // Empties the stdio buffers before the process is doubled, so the helper starts with no
    // pending test output of its own. The helper leaves through _exit, which skips exit handlers
    // and the test framework's teardown.
    std::fflush(nullptr);
    const pid_t helper = ::fork();
    if (helper == 0) {
        ::close(channel[0]);
        // The order matters: std::system returns after it has waited for the command, and
        // RUSAGE_CHILDREN counts children that have been waited for. Asked earlier, the usage
        // would be empty.
        long report[2] = {std::system(line.c_str()), 0};
        struct rusage usage {};
        ::getrusage(RUSAGE_CHILDREN, &usage);
        // For RUSAGE_CHILDREN this is the size of the largest child, not a sum over them. Linux
        // gives it in kilobytes, the unit of peakKilobytes and of the limit below.
        report[1] = usage.ru_maxrss;
        // Two longs are far below the size a pipe writes in one piece, so the report arrives whole
        // or not at all.
        const bool sent = ::write(channel[1], report, sizeof report) == sizeof report;
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    // Both processes are built from this same code, so the report can travel as raw longs: the
    // wait status first, then the peak.
    long report[2] = {-1, 0};
    // Blocks until the command has ended. The parent has closed its own writing end by now;
    // otherwise a helper that died without reporting would leave this read waiting forever instead
    // of returning 0.
    const bool received = ::read(channel[0], report, sizeof report) == sizeof report;
    ::close(channel[0]);
    // Reaps the helper so that no zombie is left. Its own exit status adds nothing, as a short
    // read already shows that the report failed.
    int ignored = 0;
    ::waitpid(helper, &ignored, 0);
    // Without a report the status stays -1, a value no normal exit can give, so a test that
    // expects a status fails here too.
    if (!received) return r;
    const int status = static_cast<int>(report[0]);
    // The report carries a wait status, not an exit code: on Linux an exit with 2 arrives as 512
    // and WEXITSTATUS turns it back into 2. The -1 that std::system gives when it cannot start a
    // child does not count as an exit and stays -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKilobytes = report[1];
    std::ifstream o(out), e(err);
    std::stringstream so, se;
    // Inserting an empty file's buffer sets the fail bit of the string stream, but str() still
    // gives the empty text, so a silent program needs no special case.
    so << o.rdbuf();
    se << e.rdbuf();
    r.out = so.str();
    r.err = se.str();
    return r;
}

// Single quotes keep spaces and other shell characters in a path literal. The path itself must
// hold no single quote, which would end the quoting early.
std::string Quote(const fs::path& p) {
    return "'" + p.string() + "'";
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before a program is started on it. Binary mode keeps the line ends as written.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string, so a comparison with known text fails for
// a missing file as it does for a wrong one.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Assembles in process, so archives for playscene do not depend on running the scriptasm program.
// The check is EXPECT because ASSERT needs a function that returns void; after a failure the test
// goes on with whatever member holds.
std::vector<uint8_t> Assembled(const std::string& text) {
    std::vector<uint8_t> member;
    std::string error;
    EXPECT_TRUE(script_tools::Assemble(text, member, error)) << error;
    return member;
}

// Compared byte for byte with what dis prints, so it must stay in the disassembler's own layout:
// the order of the header lines, four spaces before an instruction and the newline at the end.
// Text that merely assembles to the same member would fail the round trip.
const char* kJogText = R"(ttm
version "4.09"
pages
code
page 0
    SEQUENCE 1
    DELAY 8
page 1
    END_SEQUENCE
)";

// Takes one script through both directions: asm makes the member, dis prints it, and dis with a
// second path writes the same text to a file. Each step reads what the asm step made, hence the
// ASSERT on that one.
TEST(ScriptasmProgram, AssemblesAndDisassemblesFiles) {
    const test_support::TempFolder folder("scriptasm");
    const fs::path& dir = folder.path();
    WriteText(dir / "jog.txt", kJogText);
    const std::string tool = Quote(SCRIPTASM_PATH);
    Result r =
        RunCommand(tool + " asm " + Quote(dir / "jog.txt") + " " + Quote(dir / "JOG.TTM"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    r = RunCommand(tool + " dis " + Quote(dir / "JOG.TTM"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kJogText);
    r = RunCommand(tool + " dis " + Quote(dir / "JOG.TTM") + " " + Quote(dir / "again.txt"), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "again.txt"), kJogText);
    // Help that was asked for exits with 0 and goes to standard output; a wrong command line exits
    // with 2 and shows its usage on standard error.
    r = RunCommand(tool + " --help", dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("scriptasm asm IN.txt"), std::string::npos);
}

// Separates the two kinds of failure: status 1 when the command was understood but a file could
// not be handled, 2 when the command line itself is wrong.
TEST(ScriptasmProgram, BadInputFailsWithAMessage) {
    const test_support::TempFolder folder("scriptasm");
    const fs::path& dir = folder.path();
    // The faulty instruction stands on the fourth line of the text and gives one operand where
    // SPRITE takes four; the message expected below names both numbers.
    WriteText(dir / "bad.txt", "ttm\ncode\npage 0\n    SPRITE 1\n");
    WriteText(dir / "jog.txt", kJogText);
    WriteText(dir / "NOT.TTM", "not a member");
    const std::string tool = Quote(SCRIPTASM_PATH);
    struct Case {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"asm " + Quote(dir / "bad.txt") + " " + Quote(dir / "BAD.TTM"), 1,
         (dir / "bad.txt").string() + ":4: SPRITE takes 4 operands"},
        {"asm " + Quote(dir / "jog.txt") + " " + Quote(dir / "JOG.ADS"), 1,
         "is a frame script; its member name ends in .TTM"},
        {"asm " + Quote(dir / "none.txt") + " " + Quote(dir / "X.TTM"), 1, "cannot read"},
        {"dis " + Quote(dir / "NOT.TTM"), 1, "not a chunk tree"},
        {"dis", 2, "usage: scriptasm"},
        {"run " + Quote(dir / "jog.txt"), 2, "usage: scriptasm"},
    };
    for (const Case& c : cases) {
        const Result r = RunCommand(tool + " " + c.args, dir);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    }
    // The output name must not appear when assembling fails, not even as an empty file.
    EXPECT_FALSE(fs::exists(dir / "BAD.TTM"));
}

TEST(ScriptasmProgram, RefusesInputsThatAreNotReadableFiles) {
    const test_support::TempFolder folder("scriptasm");
    const fs::path& dir = folder.path();
    fs::create_directory(dir / "FOLDER.TTM");
    // gone.txt is never created, so the link exists while its target does not. The message has to
    // tell this from a name that is not there at all.
    fs::create_symlink(dir / "gone.txt", dir / "dangling.txt");
    // Nothing ever opens this pipe for writing. A plain blocking open for reading would wait for a
    // writer, so a program that opened it before checking its type would hang the test instead of
    // failing it.
    ASSERT_EQ(::mkfifo((dir / "pipe.txt").c_str(), 0600), 0);
    const std::string tool = Quote(SCRIPTASM_PATH);
    struct Case {
        std::string args;
        fs::path input;
        std::string reason;
    } cases[] = {
        {"dis " + Quote(dir / "FOLDER.TTM"), dir / "FOLDER.TTM", "is a folder"},
        {"asm " + Quote(dir / "FOLDER.TTM") + " " + Quote(dir / "X.TTM"), dir / "FOLDER.TTM",
         "is a folder"},
        {"asm " + Quote(dir / "dangling.txt") + " " + Quote(dir / "X.TTM"), dir / "dangling.txt",
         "symbolic link to nothing"},
        {"asm " + Quote(dir / "pipe.txt") + " " + Quote(dir / "X.TTM"), dir / "pipe.txt",
         "not a regular file"},
        {"dis " + Quote(dir / "none.ttm"), dir / "none.ttm", "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunCommand(tool + " " + c.args, dir);
        EXPECT_EQ(r.status, 1) << r.err;  // an exit, never a signal
        // The path followed by a colon must be in the message, so that with two paths on the
        // command line the user can tell which one is meant.
        EXPECT_NE(r.err.find(c.input.string() + ": "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "X.TTM"));
}

// Both output names start as links to the same file. Writing through either would change
// victim.txt, so one look at it after the two runs covers asm and dis.
TEST(ScriptasmProgram, OutputsReplaceALinkInsteadOfWritingThroughIt) {
    const test_support::TempFolder folder("scriptasm");
    const fs::path& dir = folder.path();
    WriteText(dir / "jog.txt", kJogText);
    WriteText(dir / "victim.txt", "keep me");
    fs::create_symlink(dir / "victim.txt", dir / "JOG.TTM");
    fs::create_symlink(dir / "victim.txt", dir / "again.txt");
    const std::string tool = Quote(SCRIPTASM_PATH);
    Result r =
        RunCommand(tool + " asm " + Quote(dir / "jog.txt") + " " + Quote(dir / "JOG.TTM"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Reads the JOG.TTM that the run before put in place of the link, which also shows that the
    // replacement is a complete member.
    r = RunCommand(tool + " dis " + Quote(dir / "JOG.TTM") + " " + Quote(dir / "again.txt"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "victim.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(dir / "JOG.TTM"));
    EXPECT_FALSE(fs::is_symlink(dir / "again.txt"));
    EXPECT_EQ(ReadText(dir / "again.txt"), kJogText);
    // A folder that is not there: the message names the file and says why.
    r = RunCommand(tool + " asm " + Quote(dir / "jog.txt") + " " + Quote(dir / "no" / "JOG.TTM"),
                   dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find((dir / "no" / "JOG.TTM").string() + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

// 10,000 nested IF blocks: a program of 120 KB that packs to about 2 KB.
std::vector<uint8_t> DeeplyNestedSceneScript() {
    std::string text = "ads\nresources\n    res 1 \"SEQ.TTM\"\nprogram\nscene 1\n";
    // No IF is closed inside this loop, so the depth grows by one each time round and reaches
    // 10,000; the next loop closes them all before scene 2 begins.
    for (int i = 0; i < 10000; ++i) text += "IF_PLAYING 1 1\nPLAY 1 1 0 1\n";
    for (int i = 0; i < 10000; ++i) text += "END_IF\n";
    text += "scene 2\n    END_SCENE\n";
    return Assembled(text);
}

// 262,144 KB, that is 256 MB, in the unit of Result::peakKilobytes.
constexpr long kMemoryLimitKilobytes = 256 * 1024;

TEST(ScriptasmProgram, DisassemblingDeepNestingStaysSmallAndComesBackExactly) {
    const test_support::TempFolder folder("scriptasm");
    const fs::path& dir = folder.path();
    const std::vector<uint8_t> member = DeeplyNestedSceneScript();
    // Guards the point of the test: the input has to be tiny for its size when taken apart to
    // matter.
    ASSERT_LT(member.size(), 4096u);
    std::ofstream(dir / "DEEP.ADS", std::ios::binary)
        .write(reinterpret_cast<const char*>(member.data()),
               static_cast<std::streamsize>(member.size()));
    const std::string tool = Quote(SCRIPTASM_PATH);
    Result r =
        RunCommand(tool + " dis " + Quote(dir / "DEEP.ADS") + " " + Quote(dir / "deep.txt"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.peakKilobytes, kMemoryLimitKilobytes);
    // Indenting by four spaces a level would need about 3 x 4 x 10,000 x 10,000 / 2 = 600 million
    // characters for the three lines of each level. The bound here is about 3 million, so the
    // indentation has to stop growing at some depth.
    EXPECT_LT(fs::file_size(dir / "deep.txt"), 100u * 30003);  // lines of at most 100 characters
    r = RunCommand(tool + " asm " + Quote(dir / "deep.txt") + " " + Quote(dir / "AGAIN.ADS"), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    // Compares the packed members as raw bytes, so what dis writes for deep levels must still
    // carry all that asm needs to build the same file.
    EXPECT_EQ(ReadText(dir / "AGAIN.ADS"), ReadText(dir / "DEEP.ADS"));
}

// ---- playscene ------------------------------------------------------------------------------

void PutWord(std::vector<uint8_t>& out, int value) {
    // Low byte first, as the chunks store their words: 640 is 0x0280 and is appended as 80 02. The
    // cast keeps the low 16 bits of value.
    bytes::AppendLe16(out, static_cast<uint16_t>(value));
}

// Builds a picture of one colour, as a screen or as a sheet with a single image. The width must be
// even and c must lie in 0 to 15.
archive_tools::ArchiveMember Solid(const std::string& name, bool screen, int w, int h, int c) {
    using namespace archive_tools;
    // Two pixels share a byte, so the colour goes into both halves: 12 becomes 0xCC. A 16 x 8
    // actor takes 8 x 8 = 64 bytes, a 640 x 480 screen 153,600.
    std::vector<uint8_t> pixels(static_cast<size_t>(w / 2 * h), static_cast<uint8_t>(c << 4 | c));
    std::vector<uint8_t> info;
    if (screen) {
        PutWord(info, w);
        PutWord(info, h);
        return {
            name,
            BuildChunks({Container("SCR:", {Leaf("DIM:", info), PackedLeaf("BIN:", 2, pixels)})})};
    }
    // A sheet's INF: has a leading word before the width and height, which a screen's DIM: lacks.
    PutWord(info, 1);
    PutWord(info, w);
    PutWord(info, h);
    return {name,
            BuildChunks({Container("BMP:", {Leaf("INF:", info), PackedLeaf("BIN:", 2, pixels)})})};
}

// The scene, in work/archive: a blue backdrop, a red actor at (100, 200) for 10 ticks, then at
// (200, 200). More members may be added.
fs::path SceneArchive(const fs::path& work, std::vector<archive_tools::ArchiveMember> extra = {}) {
    // The folder name is fixed, so a second call with the same work folder writes over the first
    // archive.
    const fs::path dir = work / "archive";
    fs::create_directories(dir);
    // Scene 2 differs from scene 1 in one operand of PLAY, -100 in place of 0. The exit status
    // test relies on the effect: scene 2 is still busy after 50 ticks, yet ends when no limit is
    // given.
    std::vector<archive_tools::ArchiveMember> members = {
        Solid("BACK.SCR", true, 640, 480, 1),
        Solid("ACTOR.BMP", false, 16, 8, 12),
        {"WALK.TTM", Assembled(R"(ttm
pages
code
page 0
    SEQUENCE 1
    LOAD_SCREEN "BACK.SCR"
    SELECT_SHEET 0
    LOAD_SHEET "ACTOR.BMP"
    SPRITE 100 200 0 0
    SOUND 3
    DELAY 10
page 1
    SPRITE 200 200 0 0
    DELAY 10
    END_SEQUENCE
)")},
        {"WALK.ADS", Assembled(R"(ads
resources
    res 1 "WALK.TTM"
program
scene 1
    IF_NOT_STARTED 1 1
        PLAY 1 1 0 1
    END_IF
    STOP_SCENE -1
scene 2
    IF_NOT_STARTED 1 1
        PLAY 1 1 -100 1
    END_IF
    STOP_SCENE -1
)")},
    };
    members.insert(members.end(), extra.begin(), extra.end());
    std::string error;
    EXPECT_TRUE(archive_tools::WriteArchive(dir.string(), members, &error)) << error;
    return dir;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const {
        // Rows follow each other without padding, three bytes a pixel: (204, 204) in a 640 wide
        // image starts at (204 x 640 + 204) x 3 = 392,292. The result reads as 0xRRGGBB. Nothing
        // checks the range, so x and y must lie inside the image.
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
    }
};

// Returns false for a file that is missing or is not a PNG; image is filled only as far as reading
// got.
bool ReadPng(const fs::path& path, Image& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // Has to stand between the two calls: beginning the read fills in the file's own format, and
    // both PNG_IMAGE_SIZE and the final read go by the format set here. Three bytes a pixel is
    // what Image::At counts on.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgb.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 asks libpng for tightly packed rows. The call also frees what the begin
    // call allocated.
    return png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr) != 0;
}

// Colours 1 and 12 of the pictures in SceneArchive, as they appear in a written frame.
constexpr uint32_t kBlue = 0x000080, kRed = 0xFF0000;

TEST(PlaysceneProgram, PlaysASceneToItsEndAndWritesItsFrames) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const fs::path archive = SceneArchive(work);
    const std::string command = Quote(PLAYSCENE_PATH) + " " + Quote(archive) +
                                " WALK.ADS 1 --frames-every 1 --out " + Quote(work / "frames") +
                                " --sound-log " + Quote(work / "sounds.txt");
    const Result r = RunCommand(command, work);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    int frames = 0;
    ASSERT_EQ(std::sscanf(r.out.c_str() + r.out.find("after"), "after %d frames", &frames), 1)
        << r.out;
    // Two pages of 10 ticks at about 3 ticks a frame.
    EXPECT_GE(frames, 7);
    EXPECT_LE(frames, 10);
    // The page's sound plays once, on its first run: the first frame, 50 ms into the scene.
    EXPECT_EQ(ReadText(work / "sounds.txt"), "50 ms sound 3 7436 bytes\n");

    Image first, last;
    ASSERT_TRUE(ReadPng(work / "frames" / "frame_00001.png", first));
    char name[32];
    // The picture taken is the one before the printed count: for 8 frames it is frame_00007.png.
    std::snprintf(name, sizeof name, "frame_%05d.png", frames - 1);
    ASSERT_TRUE(ReadPng(work / "frames" / name, last));
    ASSERT_EQ(first.width, 640);
    ASSERT_EQ(first.height, 480);
    // The actor is 16 x 8, so from (100, 200) it covers x 100 to 115 and y 200 to 207. The test
    // points lie four pixels inside its first and second place, and (400, 50) is backdrop in both.
    EXPECT_EQ(first.At(104, 204), kRed);
    EXPECT_EQ(first.At(204, 204), kBlue);
    EXPECT_EQ(first.At(400, 50), kBlue);
    EXPECT_EQ(last.At(204, 204), kRed);
    EXPECT_EQ(last.At(104, 204), kBlue);  // erased where it stood before
    // Frame files are numbered from 1.
    EXPECT_FALSE(fs::exists(work / "frames" / "frame_00000.png"));
}

TEST(PlaysceneProgram, ExitStatusSaysWhetherTheSceneEnded) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const fs::path archive = SceneArchive(work);
    const std::string tool = Quote(PLAYSCENE_PATH) + " ";
    // Status 0 means that the scene ended, 1 that the tick limit came first, 2 that nothing could
    // be played. Scene 1 waits for two delays of 10 ticks, so a limit of 5 cuts it off.
    struct Case {
        std::string args;
        int status;
        std::string output;
    } cases[] = {
        {Quote(archive) + " WALK.ADS 1 --ticks 5", 1, "was still busy"},
        {Quote(archive) + " WALK.ADS 2 --ticks 50", 1, "was still busy"},
        {Quote(archive) + " WALK.ADS 2", 0, "ended"},
        {Quote(archive) + " WALK.ADS 7", 2, "has no such scene"},
        {Quote(archive) + " NONE.ADS 1", 2, "cannot load NONE.ADS"},
        {Quote(work / "nowhere") + " WALK.ADS 1", 2, "nowhere: No such file or directory"},
        {Quote(archive / "RESOURCE.MAP") + " WALK.ADS 1", 2, "RESOURCE.MAP: is not a folder"},
        {Quote(archive) + " WALK.ADS", 2, "usage: playscene"},
        {Quote(archive) + " WALK.ADS 1 --frames-every 2", 2, "usage: playscene"},
        {Quote(archive) + " WALK.ADS 1 --ticks 0", 2, "usage: playscene"},
    };
    for (const Case& c : cases) {
        const Result r = RunCommand(tool + c.args, work);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
        // Searches both streams together, as the outcome of a run and the error messages need not
        // go to the same one.
        EXPECT_NE((r.out + r.err).find(c.output), std::string::npos) << c.args << "\n"
                                                                     << r.out << r.err;
    }
}

}  // namespace

namespace {

// A scene script over the frame scripts it names (as "res" lines).
archive_tools::ArchiveMember SceneScriptNaming(
    const std::string& name, const std::string& resources,
    const std::string& program = "scene 1\n    END_SCENE\n") {
    // The resources text is pasted between two keywords, so each of its lines must end in a
    // newline. The default program ends its scene at once, enough for tests that are about
    // loading.
    return {name, Assembled("ads\nresources\n" + resources + "program\n" + program)};
}

TEST(PlaysceneProgram, TheTracePrintsEveryInstructionAndTheEnginesMessages) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    // CALL names tag 1, the sequence it stands in, so each call meets the same CALL again until
    // the engine refuses to go deeper. The sheet is missing on purpose, and the calls after it
    // show that playing goes on. PLAY's leading 3 matches the number in the res line.
    const fs::path dir = SceneArchive(
        work, {{"ODD.TTM", Assembled(R"(ttm
pages
code
page 0
    SEQUENCE 1
    SELECT_SHEET 0
    LOAD_SHEET "NONE.BMP"
    CALL 0 0 1
)")},
               SceneScriptNaming("ODD.ADS", "res 3 \"ODD.TTM\"\n", "scene 1\n    PLAY 3 1 0 1\n")});
    const Result r =
        RunCommand(Quote(PLAYSCENE_PATH) + " " + Quote(dir) + " ODD.ADS 1 --ticks 1 --trace", work);
    // Scene 1 has no instruction that ends it, so after its single tick it is still busy.
    EXPECT_EQ(r.status, 1) << r.err;
    for (const char* line :
         {"\nscene 1: 2005 PLAY 3 1 0 1\n", "\n  1111 SEQUENCE 1\n",
          "\n  F02F LOAD_SHEET \"NONE.BMP\"\n", "\nUnable to load bitmap file NONE.BMP\n",
          "\n  3003 CALL 0 0 1\n", "\nNested call to tag 1 is too deep\n"}) {
        // The newline put in front lets the first line of the trace match too, since each pattern
        // starts with one to pin it to the start of a line. A failure prints no more than 2,000
        // characters of a long trace.
        EXPECT_NE(("\n" + r.err).find(line), std::string::npos) << line << r.err.substr(0, 2000);
    }
}

TEST(PlaysceneProgram, SaysWhyAScriptDoesNotLoad) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const std::string tool = Quote(PLAYSCENE_PATH) + " ";
    struct Case {
        const char* what;
        // Called inside the loop, not while the table is built, because several cases use the same
        // archive folder and each must find it in its own state.
        std::function<fs::path()> prepare;  // makes the folder to play from
        std::string script;
        std::vector<std::string> said;  // in the message, with <DIR> for the folder
    } cases[] = {
        {"a frame script missing from the archive",
         [&] {
             return SceneArchive(
                 work,
                 {SceneScriptNaming("BAD.ADS", "res 1 \"WALK.TTM\"\nres 2 \"MISSING.TTM\"\n")});
         },
         "BAD.ADS",
         {"cannot load BAD.ADS: its frame script 2 \"MISSING.TTM\": ",
          "no member of that name in <DIR>/RESOURCE.MAP"}},
        {"a damaged frame script",
         [&] {
             // The text declares a page table but has no code section, so the member is a
             // well-formed chunk tree without the chunk that holds the code.
             return SceneArchive(work, {{"BROKEN.TTM", Assembled("ttm\npages 1\n")},
                                        SceneScriptNaming("BAD.ADS", "res 4 \"BROKEN.TTM\"\n")});
         },
         "BAD.ADS",
         {"its frame script 4 \"BROKEN.TTM\": has no TT3: chunk"}},
        {"a scene script cut short",
         [&] {
             // States 99 bytes of unpacked code while the two instructions give fewer, which is
             // the mismatch the message reports.
             return SceneArchive(work, {{"BAD.ADS", Assembled("ads\nresources\nprogram size 99\n"
                                                              "scene 1\n    END_SCENE\n")}});
         },
         "BAD.ADS",
         {"cannot load BAD.ADS: has packed code that gives fewer bytes than it states"}},
        {"no archive at all",
         [&] {
             fs::create_directories(work / "empty");
             return work / "empty";
         },
         "WALK.ADS",
         {"no file of that name in <DIR>",
          "no archive index (<DIR>/RESOURCE.MAP: No such file or directory)"}},
        {"an index that is a folder",
         [&] {
             fs::create_directories(work / "odd" / "RESOURCE.MAP");
             return work / "odd";
         },
         "WALK.ADS",
         {"<DIR>/RESOURCE.MAP: is a folder"}},
        {"a lost data file",
         [&] {
             const fs::path dir = SceneArchive(work);
             // The index stays readable and still lists the script; the failure comes when its
             // data is fetched, so the message must name the data file.
             fs::remove(dir / "RESOURCE.001");
             return dir;
         },
         "WALK.ADS",
         {"cannot load WALK.ADS: ", "<DIR>/RESOURCE.001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, such as its extra members or an archive without its
        // data file.
        fs::remove_all(work / "archive");
        const fs::path dir = c.prepare();
        const Result r = RunCommand(tool + Quote(dir) + " " + c.script + " 1", work);
        EXPECT_EQ(r.status, 2) << r.err;
        // Taken by value, since the table is const and the placeholder is replaced in the copy.
        for (std::string said : c.said) {
            // Replaces each <DIR>, five characters long, until none is found. It ends because the
            // folder's path does not contain that text itself.
            for (size_t at; (at = said.find("<DIR>")) != std::string::npos;) {
                said.replace(at, 5, dir.string());
            }
            EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
        }
    }
}

// A folder in the way of a member's name is no file: the engine passes it by and reads the member
// from the archive.
TEST(PlaysceneProgram, AFolderNamedLikeAMemberDoesNotHideIt) {
    test_support::TempFolder folder("playscene");
    const fs::path work = folder.path();
    const fs::path dir = SceneArchive(work);
    // Lower case, while the command asks for WALK.ADS. Status 0 needs the archive's script to load
    // and its scene to end.
    fs::create_directory(dir / "walk.ads");
    const Result r = RunCommand(Quote(PLAYSCENE_PATH) + " " + Quote(dir) + " WALK.ADS 1", work);
    EXPECT_EQ(r.status, 0) << r.err;
}

TEST(PlaysceneProgram, AScriptNamingAThousandFrameScriptsStaysWithinMemory) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    // Each load of BIG.TTM takes a page table of 512 KB; a thousand of them would take 512 MB.
    std::string resources;
    // A thousand numbers for one member: the archive stays small while the number of loads grows.
    for (int i = 1; i <= 1000; ++i) resources += "res " + std::to_string(i) + " \"BIG.TTM\"\n";
    const fs::path dir = SceneArchive(
        work, {{"BIG.TTM", Assembled("ttm\npages 65535\ncode\npage 0\n    SEQUENCE 1\n")},
               SceneScriptNaming("MANY.ADS", resources)});
    const Result r = RunCommand(Quote(PLAYSCENE_PATH) + " " + Quote(dir) + " MANY.ADS 1", work);
    EXPECT_EQ(r.status, 2) << r.err;
    // At 512 KB a load, 64 MB is reached after about 128 of the thousand, so the script is refused
    // while loading and status 2 follows.
    EXPECT_NE(r.err.find("\"BIG.TTM\": would make the loaded frame scripts take more than 64 MB"),
              std::string::npos)
        << r.err;
    // The limit lies between the 64 MB allowed and the 512 MB that all the loads would take, so it
    // tells the two apart.
    EXPECT_LT(r.peakKilobytes, kMemoryLimitKilobytes);
}

TEST(PlaysceneProgram, DeepNestingPlaysWithinMemory) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    // The nested script names SEQ.TTM as its resource, so the archive needs a member of that name
    // or loading would fail before the nesting is met.
    const fs::path dir = SceneArchive(work, {{"DEEP.ADS", DeeplyNestedSceneScript()},
                                             {"SEQ.TTM", Assembled("ttm\npages\ncode\npage 0\n"
                                                                   "    SEQUENCE 1\n")}});
    const Result r =
        RunCommand(Quote(PLAYSCENE_PATH) + " " + Quote(dir) + " DEEP.ADS 1 --ticks 300", work);
    EXPECT_EQ(r.status, 1) << r.err;  // still busy: the scene never ends itself
    EXPECT_LT(r.peakKilobytes, kMemoryLimitKilobytes);
}

TEST(PlaysceneProgram, FramesAndTheSoundLogReplaceLinksInsteadOfWritingThroughThem) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const fs::path archive = SceneArchive(work);
    // Made beforehand so that a link can stand at a frame's name; playscene has to accept an
    // output folder that already exists.
    fs::create_directories(work / "frames");
    WriteText(work / "victim.txt", "keep me");
    fs::create_symlink(work / "victim.txt", work / "frames" / "frame_00001.png");
    fs::create_symlink(work / "victim.txt", work / "sounds.txt");
    const Result r = RunCommand(Quote(PLAYSCENE_PATH) + " " + Quote(archive) +
                                    " WALK.ADS 1 --frames-every 1 --out " + Quote(work / "frames") +
                                    " --sound-log " + Quote(work / "sounds.txt"),
                                work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadText(work / "victim.txt"), "keep me");
    EXPECT_FALSE(fs::is_symlink(work / "frames" / "frame_00001.png"));
    Image first;
    // The name must now hold a real picture: the text of victim.txt would not read as a PNG.
    EXPECT_TRUE(ReadPng(work / "frames" / "frame_00001.png", first));
    EXPECT_FALSE(fs::is_symlink(work / "sounds.txt"));
    EXPECT_EQ(ReadText(work / "sounds.txt"), "50 ms sound 3 7436 bytes\n");
    // Nothing but the frames is left in their folder.
    for (const auto& entry : fs::directory_iterator(work / "frames")) {
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix. A temporary file left beside the frames would fail it.
        EXPECT_EQ(entry.path().filename().string().rfind("frame_", 0), 0u) << entry.path();
    }
    // A sound log that cannot be written says why.
    const Result failed = RunCommand(Quote(PLAYSCENE_PATH) + " " + Quote(archive) +
                                         " WALK.ADS 1 --sound-log " + Quote(work / "no" / "s.txt"),
                                     work);
    // Status 2 although the scene itself could be played: a log that was asked for and cannot be
    // written counts as a failure.
    EXPECT_EQ(failed.status, 2);
    EXPECT_NE(failed.err.find((work / "no" / "s.txt").string() + ": "), std::string::npos)
        << failed.err;
    EXPECT_NE(failed.err.find("No such file or directory"), std::string::npos) << failed.err;
}

}  // namespace

namespace {

// ---- playscene --entry ----------------------------------------------------------------------

// The island archive without its scripts, and scripts of our own for a few entries: every scene
// draws a marker 8 x 8 at (300, 100) of the frame scripts' coordinates for 20 ticks. ACTIVITY.ADS
// has scene 4 (entry 14, plain) and not scene 8 (entry 1); FISHING.ADS has scene 7 (entry 22,
// drawn 272 pixels right) and scene 3 (entry 24, the island at the fixed place B). BUILDING.ADS
// (entry 2) is missing.
fs::path EntryArchive(const fs::path& work) {
    const fs::path dir = work / "island";
    fs::create_directories(dir);
    // Leaves the fixture's own scripts out, so the scenes found are exactly those added below and
    // the entries without one are known.
    std::vector<archive_tools::ArchiveMember> members =
        test_support::IslandArchiveMembers({.scripts = false});
    members.push_back(test_support::ScriptMember("MARK.TTM", R"(ttm
pages
code
page 0
    SEQUENCE 1
    COLORS 13 13
    FILL_RECT 300 100 8 8
    DELAY 20
    END_SEQUENCE
)"));
    // Builds a scene script with the given scene numbers. Each scene starts the marker once and
    // stops when that sequence has finished, so it ends by itself after the marker's 20 ticks.
    auto script = [](const std::string& name, std::initializer_list<int> scenes) {
        std::string text = "ads\nresources\n    res 1 \"MARK.TTM\"\nprogram\n";
        for (int scene : scenes) {
            text += "scene " + std::to_string(scene) +
                    "\n    IF_NOT_STARTED 1 1\n        PLAY 1 1 0 1\n    END_IF\n"
                    "    IF_FINISHED 1 1\n        STOP_SCENE -1\n    END_IF\n";
        }
        return test_support::ScriptMember(name, text);
    };
    members.push_back(script("ACTIVITY.ADS", {4}));
    members.push_back(script("FISHING.ADS", {3, 7}));
    std::string error;
    EXPECT_TRUE(archive_tools::WriteArchive(dir.string(), members, &error)) << error;
    return dir;
}

// Colour 13 and the sand colour of the fixture's palette, as the screen shows them.
constexpr uint32_t kMarker = 0xF078F0, kSand = 0xF0D878;

TEST(PlaysceneEntry, PlaysTheEntrysSceneOnItsIslandWithTheFrameScriptOffset) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const fs::path archive = EntryArchive(work);
    struct Case {
        int entry, x, y;
        // One pixel, plus the 272 of a shifted scene: 272 + 1 = 273 for entry 22.
        int shift;  // added to the frame scripts' x besides the island's own offset
    } cases[] = {
        {14, 100, 300, 1},    // the left end of the plain island's range
        {14, 292, 383, 1},    // the bottom right end
        {14, 168, 255, 1},    // the top left end of the island with the extra shore
        {22, 200, 300, 273},  // a shifted scene
        {24, 289, 299, 1},    // fixed place B
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.x) + "," + std::to_string(c.y);
        SCOPED_TRACE("entry " + std::to_string(c.entry) + " at " + where);
        // A folder for each case, with the place in its name because entry 14 comes up three
        // times. In a shared one, frames of an earlier case could satisfy the checks below.
        const fs::path frames = work / ("frames" + std::to_string(c.entry) + "_" + where);
        const Result r = RunCommand(Quote(PLAYSCENE_PATH) + " " + Quote(archive) + " --entry " +
                                        std::to_string(c.entry) + " --island-at " + where +
                                        " --frames-at 1,3 --out " + Quote(frames),
                                    work);
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_NE(r.out.find("island at " + where + ","), std::string::npos) << r.out;
        Image first;
        ASSERT_TRUE(ReadPng(frames / "frame_00001.png", first));
        EXPECT_TRUE(fs::exists(frames / "frame_00003.png"));
        // --frames-at 1,3 is a list and not a range, so frame 2 must be absent.
        EXPECT_FALSE(fs::exists(frames / "frame_00002.png"));
        // The marker moves with the island's distance from (289, 279). Entry 14 at 100,300 gives x
        // = 300 + 100 - 289 + 1 = 112 and y = 100 + 300 - 279 = 121; entry 22 at 200,300 gives x =
        // 484.
        const int markerX = 300 + c.x - 289 + c.shift, markerY = 100 + c.y - 279;
        EXPECT_EQ(first.At(markerX, markerY), kMarker);
        // The last pixel of the 8 x 8 marker. The check after it takes the first one diagonally
        // outside, so the two together fix its lower right corner.
        EXPECT_EQ(first.At(markerX + 7, markerY + 7), kMarker);
        EXPECT_NE(first.At(markerX + 8, markerY + 8), kMarker);
        // The middle of the island body, wherever it was put.
        EXPECT_EQ(first.At(c.x + 60, c.y + 25), kSand);
    }
}

TEST(PlaysceneEntry, ASeedRepeatsItsRunAndTheDurationIsPrinted) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const fs::path archive = EntryArchive(work);
    // No --island-at here, so the place is left to the seed. The folder is a parameter so that two
    // runs can be kept side by side.
    auto run = [&](int seed, const std::string& out) {
        return RunCommand(Quote(PLAYSCENE_PATH) + " " + Quote(archive) + " --entry 14 --seed " +
                              std::to_string(seed) + " --frames-every 2 --out " + Quote(work / out),
                          work);
    };
    const Result once = run(7, "a"), again = run(7, "b");
    ASSERT_EQ(once.status, 0) << once.err;
    // The runs write to different folders, so standard output must not mention the folder for this
    // to hold.
    EXPECT_EQ(once.out, again.out);
    EXPECT_EQ(ReadText(work / "a" / "frame_00002.png"), ReadText(work / "b" / "frame_00002.png"));
    std::set<std::string> places;
    for (int seed = 0; seed < 4; ++seed) {
        const Result r = run(seed, "c");
        // The first line of output stands for the run's island place. Four seeds must give at
        // least three different lines, so one coincidence is allowed.
        places.insert(r.out.substr(0, r.out.find('\n')));
    }
    EXPECT_GE(places.size(), 3u) << "the seed does not move the island";

    // 20 ticks of the marker, in whole frames of about 3.1 ticks; 16 ms a tick.
    unsigned frames = 0, ticks = 0, seconds = 0, hundredths = 0;
    const size_t at = once.out.find("ended after");
    ASSERT_NE(at, std::string::npos) << once.out;
    // Reads the printed duration back. %u takes decimal digits, so hundredths printed with a
    // leading zero, such as 08, are still read as 8.
    ASSERT_EQ(std::sscanf(once.out.c_str() + at, "ended after %u frames (%u scene ticks, %u.%u s)",
                          &frames, &ticks, &seconds, &hundredths),
              4)
        << once.out;
    // 20 ticks at 3.1 a frame need 7 whole frames, about 22 ticks; the bound of 26 leaves room for
    // an eighth at about 25.
    EXPECT_GE(ticks, 20u);
    EXPECT_LE(ticks, 26u);
    // Ticks times 16 ms, in hundredths of a second and rounded down: 21 ticks are 336 ms and must
    // print as 0.33, not 0.34.
    EXPECT_EQ(seconds * 100 + hundredths, ticks * 16 / 10);
}

TEST(PlaysceneEntry, RefusesWhatItCannotPlay) {
    const test_support::TempFolder folder("playscene");
    const fs::path& work = folder.path();
    const std::string archive = Quote(EntryArchive(work));
    // The usage cases cover values just outside a range (entries 0 and 80, seed 65536), lists cut
    // short or not numeric, and options that do not go together, such as --entry with a script
    // name or --seed without --entry. The others are well-formed requests that the entry, the
    // place or the archive rules out. The last one plays, but 5 ticks are too few for the 20 of
    // the marker, hence 1.
    const struct {
        std::string args;
        int status;
        std::string said;
    } cases[] = {
        {archive + " --entry 0", 2, "usage: playscene"},
        {archive + " --entry 80", 2, "usage: playscene"},
        {archive + " --entry 14 --seed 65536", 2, "usage: playscene"},
        {archive + " --entry 14 --island-at 100", 2, "usage: playscene"},
        {archive + " --entry 14 --frames-at 0 --out " + Quote(work / "f"), 2, "usage: playscene"},
        {archive + " --entry 14 --frames-at 1,x --out " + Quote(work / "f"), 2, "usage: playscene"},
        {archive + " --entry 14 ACTIVITY.ADS 4", 2, "usage: playscene"},
        {archive + " ACTIVITY.ADS 4 --seed 3", 2, "usage: playscene"},
        {archive + " --entry 54", 2, "entry 54 plays no scene script"},
        {archive + " --entry 24 --island-at 100,300", 2,
         "the island cannot stand at 100,300 for entry 24"},
        {archive + " --entry 14 --island-at 66,300", 2, "cannot stand at 66,300"},
        {archive + " --entry 1", 2, "ACTIVITY.ADS has no scene 8 (entry 1)"},
        {archive + " --entry 2", 2, "cannot load BUILDING.ADS: "},
        {archive + " --entry 14 --ticks 5", 1, "was still busy"},
    };
    for (const auto& c : cases) {
        // All cases use the one archive built above, as a refused command has nothing to change in
        // it.
        const Result r = RunCommand(Quote(PLAYSCENE_PATH) + " " + c.args, work);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out << r.err;
        EXPECT_NE((r.out + r.err).find(c.said), std::string::npos) << c.args << "\n"
                                                                   << r.out << r.err;
    }
}

}  // namespace
