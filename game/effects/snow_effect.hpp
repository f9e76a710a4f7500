#pragma once
// SnowEffect: falling snow over a slide show of background pictures, placed on a screen as art
// and set up through its settings there. Nothing else in the game calls it.
//
// The depth is an illusion of 32 layers: layer 0 holds the nearest flakes (large, strongly
// blurred, fast), layer 31 the farthest (small, sharp, slow). Each layer's flakes are plain
// pictures drawn once, blurred, when the snow is built; a frame only moves them.
#include "engine/behaviour.hpp"
#include "engine/library.hpp"
#include "engine/platform.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace game {

// One entry of a slide-show list: the attributes of one element, as text.
struct SlideEntry {
    std::optional<std::string> url, duration, wind, gravity;
};

// Reads a slide-show list: every element inside the document's root element is an entry.
// Nothing, and `error`, when the text is not XML.
std::optional<std::vector<SlideEntry>> readSlideList(const std::string& xml, std::string& error);

// A number as a list writes it: optional leading spaces, then a decimal number; what follows
// it is ignored ("3.5s" reads 3.5). Nothing when there is no finite number there.
std::optional<double> readNumber(const std::string& text);

// The seconds an entry stays: its duration, or 10 when that is missing, not a number, or 3 or
// less.
double slideSeconds(const SlideEntry& entry);

class SnowEffect : public engine::Behaviour {
public:
    static constexpr int kLayers = 32;
    // Wind and gravity reach a written value over this many frames.
    static constexpr int kChangeFrames = 72;
    // Flakes wrap this far outside the top and left edges, so they come in unseen.
    static constexpr double kWrapEdge = -16;
    // More flakes than this are not drawn at a frame rate anyone would want.
    static constexpr int kMaxFlakes = 65536;

    explicit SnowEffect(engine::Clip& clip);

    // ---- public settings, read when the snow is built
    int numOfFlakes = 1000;  // becomes the count per layer at build time
    std::vector<std::string> flakeSamples;
    double blurCoeff = 0.4;
    double transitionDuration = 2;

    // Writing false builds the snow (once) and starts the per-frame update; true does nothing.
    void setComponentInspectorSetting(bool value);
    // Replaces the list when one is given, then loads its next entry. Relative addresses in
    // the list are taken from `base` (the list's own folder or address, ending in '/').
    void load(std::optional<std::vector<SlideEntry>> list = std::nullopt,
              const std::string& base = {});
    // Loads a list file through the picture loader and starts the show with it.
    void loadList(const std::string& address);

    // A wind or gravity this strong moves every flake off any stage in one frame; a stronger
    // one (a list may write 1e308) is taken as this, so that positions stay numbers.
    static constexpr double kMaxPull = 1e6;
    double wind() const { return wind_.value; }
    void setWind(double v) { wind_.start(std::clamp(v, -kMaxPull, kMaxPull)); }
    double gravity() const { return gravity_.value; }
    void setGravity(double v) { gravity_.start(std::clamp(v, -kMaxPull, kMaxPull)); }
    double width() const { return width_; }
    double height() const { return height_; }
    // A new size is applied on the next frame; sizes that are not positive are passed over.
    void setWidth(double v);
    void setHeight(double v);

    // ---- what tests and tools look at
    static double sizeFactor(int layer);
    double blurRadius(int layer) const;
    bool built() const { return snow_ != nullptr; }
    int flakesPerLayer() const { return perLayer_; }
    engine::Clip* snowGroup() const { return snow_.get(); }
    engine::Clip* layerGroup(int layer) const { return layers_[layer].group.get(); }
    double flakeSpeed(int layer, int flake) const { return layers_[layer].speeds[flake]; }
    // The pre-drawn picture of one shape on one layer.
    const engine::PictureAsset& flakePicture(int layer, int shape) const {
        return *layers_[layer].pictures[shape];
    }
    int shapeCount() const { return static_cast<int>(shapes_.size()); }
    // The pictures on screen: the one fading in (or shown) and the still one below it.
    engine::DisplayObject* currentBackground() const;
    engine::DisplayObject* stillBackground() const;
    engine::Clip* stillGroup() const { return still_.get(); }
    int framesToNextLoad() const { return toNextLoad_; }
    int fadeFramesLeft() const { return fade_; }
    std::size_t nextEntry() const { return next_; }
    int frameToggle() const { return toggle_; }

private:
    struct Change {
        double value = 0, from = 0, to = 0;
        int left = 0;
        void start(double target) {
            from = value;
            to = target;
            left = kChangeFrames;
        }
        void step() {
            if (left <= 0) return;
            value = from + (1.0 - static_cast<double>(left) / kChangeFrames) * (to - from);
            --left;
        }
    };
    struct Shape {
        const engine::PictureAsset* svg = nullptr;  // null: the round default flake
    };
    struct Layer {
        std::shared_ptr<engine::Clip> group;
        std::vector<std::shared_ptr<const engine::PictureAsset>> pictures;  // one per shape
        std::vector<engine::DisplayObject*> flakes;                         // owned by the group
        std::vector<double> speeds;
    };

    void applyArtSettings();
    void build();
    // Whether the decoder can draw every flake sample now.
    bool samplesReady() const;
    // Paints the flakes of every layer and scatters them over the snow.
    void makeFlakes();
    // A layer's flake: its bitmap, sized with the margin its blur needs, then its paint (safe
    // from several threads at once; what went wrong is left in `problem`).
    std::shared_ptr<engine::Bitmap> flakeBitmap(const Shape& shape, int layer) const;
    void paintFlake(const Shape& shape, int layer, engine::Bitmap& bitmap,
                    std::string& problem) const;
    void update();
    void loadNext();
    void arrived(std::uint64_t serial, const engine::LoadedPicture& result,
                 const std::string& address);
    void coverFit();
    double frameRate() const;

    double width_, height_;
    double wantWidth_, wantHeight_;
    Change wind_, gravity_;
    int perLayer_ = 0;
    bool flakesMade_ = false;
    std::vector<Shape> shapes_;
    std::array<Layer, kLayers> layers_;
    std::shared_ptr<engine::Clip> background_, still_, current_, snow_;
    int toggle_ = 0;

    std::optional<std::vector<SlideEntry>> list_;
    std::string base_;
    std::size_t next_ = 0;
    int toNextLoad_ = 0;
    int fade_ = -1;
    bool loadedOnce_ = false;
    // Bumped by every load: a picture that arrives for an entry the show has left is dropped.
    std::uint64_t serial_ = 0;
    std::mt19937 random_{20261223u};
};

}  // namespace game
