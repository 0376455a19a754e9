// What the walking-stuff and gag scenes share: their sheets built from puppet figures, each
// sprite cropped to what it shows and remembered with the ground point it stands on, and a writer
// of frame-script texts that places every sprite by that ground point, so the choreography is
// written in the island's own coordinates (the walk's ground under his feet) and not in sprite
// corners.
#pragma once

#include <string>
#include <vector>

#include "content/common/canvas.h"
#include "content/islander/islander_poses.h"
#include "content/islander/puppet.h"

namespace film {

using archive_tools::IndexedPicture;
using puppet::Vec3;

// One picture of a sheet and the point of it that stands on the ground (a column boundary and
// the row of the feet, as the walking sheet's standing frames have them).
struct Sprite {
    IndexedPicture picture;
    int anchorX = 0;
    int feetRow = 0;
};

class Sheet {
  public:
    explicit Sheet(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    // A figure whose world origin is its ground point, drawn as the islander is drawn.
    int AddFigure(const puppet::Figure& figure);
    // A picture drawn by hand (Cairo); the ground point given in its pixels. It gets its outline.
    int AddPicture(IndexedPicture picture, int anchorX, int feetRow);
    const Sprite& at(int index) const { return sprites_[static_cast<size_t>(index)]; }
    int size() const { return static_cast<int>(sprites_.size()); }
    // Writes the sheet member into dir; false (with a message) when it breaks the engine's limits.
    bool Write(const std::string& dir) const;

  private:
    int Add(const IndexedPicture& big, int anchorX, int feetRow);
    std::string name_;
    std::vector<Sprite> sprites_;
};

// Parts for props, in the puppet's world units (east, north, up; the ground at z 0).
puppet::Part Ball(Vec3 centre, Vec3 radii, puppet::Material material);
puppet::Part Rod(Vec3 a, Vec3 b, double radius, puppet::Material material);
// The screen offset of a ground offset of the world (x east, y north), in scene pixels.
double GroundDx(double east);
double GroundDy(double north);

// Where the island may stand for an entry: its offset ranges from the default place.
struct IslandRange {
    int leftmost = -222;  // dx from -222 to 0
    int lowest = 105;     // dy from 0 to 105
    int fixedDx = 0, fixedDy = 0;
    bool fixed = false;
};

// A frame-script text being written, sequence by sequence and page by page. The sheets load into
// slots in the order given to BeginSequence; slot 0 is always the shared walking sheet.
class Ttm {
  public:
    Ttm(std::string title, IslandRange range) : title_(std::move(title)), range_(range) {}
    void BeginSequence(int tag, const std::string& what, const std::vector<const Sheet*>& sheets);
    void Comment(const std::string& text);
    // A sprite of a sheet (slot 1 ...) standing on ground point (gx, gy) of the scene.
    void Draw(int slot, int sprite, double gx, double gy);
    // A sprite of the walking sheet where the walk draws it (its table position).
    void Walk(int sprite, bool mirrored, int x, int y);
    void Sound(int number);
    // An instruction written as it stands, for what the film writer has no word of its own for.
    void Raw(const std::string& line);
    // Ends the page after holding it `ticks` scene ticks (16 ms; at least one frame).
    void Next(int ticks);
    void EndSequence(int ticks);
    // The text, with a tag line per sequence; the sequence lengths are counted in frames.
    std::string Text() const;
    int FramesOf(int tag) const;
    // What was drawn outside the scene for some island place, one line each.
    const std::string& problems() const { return problems_; }

  private:
    void Line(const std::string& line);
    std::string title_;
    IslandRange range_;
    std::string body_;
    std::vector<std::pair<int, std::string>> tags_;
    std::vector<std::pair<int, int>> frames_;  // tag, frames
    std::vector<const Sheet*> slots_;
    int page_ = 0;
    bool open_ = false;
    std::string problems_;
};

// A splash on the water, stage 0 (drops thrown up) to 2 (a spreading ring); size 2 to 6.
// High: the drops leap higher round a white column; low: a lighter one without the column.
enum class SplashKind { kHigh, kLow };
IndexedPicture Splash(int stage, int size, SplashKind kind = SplashKind::kHigh);

// Writes a text file; false with a message.
bool WriteText(const std::string& path, const std::string& text);

// The tones the props are made of.
namespace tone {
inline constexpr puppet::Material kWood = {content::kOlive, content::kOlive, content::kMaroon};
inline constexpr puppet::Material kDarkWood = {content::kMaroon, content::kMaroon, content::kBlack};
inline constexpr puppet::Material kBark = {content::kOlive, content::kMaroon, content::kMaroon};
inline constexpr puppet::Material kSacking = {content::kYellow, content::kOlive, content::kOlive};
inline constexpr puppet::Material kCoconut = {content::kOlive, content::kMaroon, content::kMaroon};
inline constexpr puppet::Material kStone = {content::kSilver, content::kGrey, content::kGrey};
inline constexpr puppet::Material kShell = {content::kRed, content::kRed, content::kMaroon};
inline constexpr puppet::Material kIron = {content::kGrey, content::kGrey, content::kBlack};
}  // namespace tone

}  // namespace film
