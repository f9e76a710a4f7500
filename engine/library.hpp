#pragma once
// The clip library: clip classes with their timelines, and the pictures they place. Loaded
// and checked once at start; malformed art is an ArtError naming the file and the place in it.
#include "engine/bitmap.hpp"
#include "engine/display.hpp"
#include "engine/geometry.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class ArtError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PictureAsset {
    std::string name;            // path below pictures/, as the art names it
    std::filesystem::path file;  // where it was read from (empty for inline pictures)
    std::string svg;             // the SVG document
    double width = 0;
    double height = 0;
    // Set for pictures made of pixels instead of a document: one unit is one pixel.
    std::shared_ptr<const Bitmap> bitmap;

    // A picture of pixels, named uniquely after the bitmap so that caches keyed on names never
    // mistake it for another.
    static std::shared_ptr<const PictureAsset> fromBitmap(std::shared_ptr<const Bitmap> bitmap);
};

// Which pixels of a picture drawn at its own size carry paint, row after row from the top-left.
struct InkMask {
    int width = 0;
    int height = 0;
    std::vector<bool> ink;
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < width && y < height &&
               ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)];
    }
};
// A value the art gives a placed component ("numOfFlakes": 400): a number, true or false, a
// text, or a list of texts.
using Setting = std::variant<double, bool, std::string, std::vector<std::string>>;

// Properties of a placement. `has` tells which of them the art gave.
struct PlacedProps {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, alpha = 1;
    bool visible = true;
};

struct Placement {
    enum class Kind { Clip, Picture, Text };
    Kind kind = Kind::Picture;
    std::string name;
    std::string source;  // clip class name, picture name, or initial text
    PlacedProps props;
    const ClipClass* clipClass = nullptr;
    std::shared_ptr<const PictureAsset> picture;
    TextStyle textStyle;
    // Text items only: where the text stands ("Class.layers[0].keys[1].items[2]"), the context
    // its translations are found by; empty for a text with no words (a count, a clock).
    std::string textContext;
    std::string textNote;  // what a translator should know about it, when the art says
    int span = 0;          // instances of the same span are one instance across keyframes
    // Clip instances only: what the art sets on the component, read by its behaviour.
    std::map<std::string, Setting> settings;
};

struct Keyframe {
    int frame = 1;
    bool tween = false;
    std::vector<Placement> items;
};

struct Layer {
    std::string name;
    std::vector<Keyframe> keys;  // sorted by frame
    bool unmasked = false;       // the class's mask does not cut what this layer places
};

struct ClipClass {
    std::string name;
    std::string behaviour;  // the name behaviours are bound to (the class name by default)
    int frames = 1;
    std::map<std::string, int> labels;
    std::set<int> stops;  // frames where the clip stops by itself on arrival
    std::optional<Rect> mask;
    std::vector<Layer> layers;

    // What a frame shows: per layer, the active keyframe and, on a tween, the next one.
    struct Shown {
        int layer;
        const Keyframe* key;
        const Keyframe* next;  // set only while tweening towards it
        double t;              // 0..1 along the tween
    };
    // Into `out`, which is cleared first (its room is kept: arrivals run every frame).
    void shownAt(int frame, std::vector<Shown>& out) const;
    std::vector<Shown> shownAt(int frame) const {
        std::vector<Shown> out;
        shownAt(frame, out);
        return out;
    }
    int frameOfLabel(const std::string& label) const;
};

class Library {
public:
    // Loads DIR/library.json and everything it names.
    static std::shared_ptr<Library> loadDirectory(const std::filesystem::path& dir);
    // Parses a library from JSON text. Besides the file list, "clips" may hold the clip classes
    // themselves, and "pictures" may hold SVG documents inline by name (for small test libraries).
    static std::shared_ptr<Library> fromJson(const std::string& text,
                                             const std::filesystem::path& baseDir = {},
                                             const std::string& fileName = "library.json");

    const std::string& rootClass() const { return root_; }
    double stageWidth() const { return width_; }
    double stageHeight() const { return height_; }
    double frameRate() const { return frameRate_; }
    // The folder the library was read from (empty for one made from text alone): addresses
    // the art gives in settings are relative to it.
    const std::filesystem::path& directory() const { return directory_; }
    const ClipClass* find(const std::string& name) const;
    const std::map<std::string, std::unique_ptr<ClipClass>>& classes() const { return classes_; }
    const std::map<std::string, std::shared_ptr<PictureAsset>>& pictures() const {
        return pictures_;
    }
    // Sound files by the name the game asks for them by ("Button").
    const std::map<std::string, std::filesystem::path>& sounds() const { return sounds_; }

private:
    friend class LibraryLoader;
    std::string root_;
    double width_ = 800, height_ = 480, frameRate_ = 30;
    std::filesystem::path directory_;
    std::map<std::string, std::unique_ptr<ClipClass>> classes_;
    std::map<std::string, std::shared_ptr<PictureAsset>> pictures_;
    std::map<std::string, std::filesystem::path> sounds_;
};

// A picture from the bytes of an SVG, PNG or JPEG file (a raster picture is wrapped in an SVG
// document of its own size). Null, with `error` set, when the bytes are none of these.
std::shared_ptr<PictureAsset> pictureFromBytes(const std::string& name, const std::string& bytes,
                                               std::string& error);

// Width and height of an SVG document from its root element (width/height, else viewBox).
// Returns false when neither gives a positive size.
bool svgSize(const std::string& svg, double& width, double& height);

// The type ("image/png", "image/jpeg") and the pixel size a PNG (its header chunk) or a JPEG
// (its first frame header) declares; false when the bytes are neither or declare no size.
bool rasterSize(const std::string& bytes, const char*& type, double& width, double& height);

}  // namespace engine
