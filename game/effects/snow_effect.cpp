/*
 * Draws falling snow in layers of different depth over an optional slide show of background
 * pictures. Once the art's settings are read, build() makes the groups, makeFlakes() paints one
 * picture per sample and layer as soon as the samples can be drawn, and update() then does the
 * work of each frame: easing, resizing, fading, moving flakes and counting down to the next slide.
 * Slides come through loadList(), load(), loadNext() and arrived(), with a serial number that ties
 * each answer to its entry. Sizes asked for from outside are only noted and take effect in
 * update().
 */
#include "game/effects/snow_effect.hpp"

#include "engine/report.hpp"
#include "engine/stage.hpp"
#include "game/context/platform.hpp"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace game {

// ---------------------------------------------------------------- the list

std::optional<std::vector<SlideEntry>> readSlideList(const std::string& xml, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    // On malformed XML nothing is returned and `error` says why; a root without child elements is
    // no error and gives an empty list.
    if (!parsed) {
        error = std::string("not XML (") + parsed.description() + " at byte " +
                std::to_string(parsed.offset) + ")";
        return std::nullopt;
    }
    pugi::xml_node root = doc.document_element();
    if (!root) {
        error = "not XML (no element)";
        return std::nullopt;
    }
    std::vector<SlideEntry> entries;
    // Each child element becomes an entry whatever its name; text and comments between them are
    // skipped.
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element) continue;
        SlideEntry e;
        auto text = [&](const char* name) -> std::optional<std::string> {
            pugi::xml_attribute a = n.attribute(name);
            // A missing attribute stays apart from an empty one: the first gives no value, the
            // second an empty string.
            if (!a) return std::nullopt;
            return std::string(a.value());
        };
        e.url = text("url");
        e.duration = text("duration");
        e.wind = text("wind");
        e.gravity = text("gravity");
        entries.push_back(std::move(e));
    }
    return entries;
}

std::optional<double> readNumber(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
    // strtod needs a terminated string, and reads hex too: of "0x10" only the decimal "0" is
    // the leading number; "inf" and "nan" are refused below.
    const std::string rest(p, end);
    if (rest.size() > 1 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) return 0.0;
    char* stop = nullptr;
    const double v = std::strtod(rest.c_str(), &stop);
    // Text after the number is ignored, so "1.5px" reads as 1.5. Text without a leading number
    // gives none, and neither does one too large for a double, such as "1e999", which strtod turns
    // into infinity.
    if (stop == rest.c_str() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Only a duration above 3 is taken: "3.5" gives 3.5 seconds, while "3", an unreadable text or no
// duration gives 10.
double slideSeconds(const SlideEntry& e) {
    std::optional<double> d = e.duration ? readNumber(*e.duration) : std::nullopt;
    return d && *d > 3 ? *d : 10;
}

// ---------------------------------------------------------------- the component

namespace {

// The round default flake: a white circle of radius 5 around its origin.
constexpr double kFlakeRadius = 5;

}  // namespace

SnowEffect::SnowEffect(engine::Clip& c)
    : Behaviour(c),
      width_(c.stage().width()),
      height_(c.stage().height()),
      wantWidth_(width_),
      wantHeight_(height_) {
    gravity_.value = 0.4;
    // What the art put inside is the designer's preview of the snow, not part of it.
    while (clip().numChildren() > 0) clip().removeChild(clip().childAt(0));
    frame(1, [this] {
        // The size of the effect is held in width_ and height_, so a scale left on the clip would
        // multiply it a second time.
        clip().setScale(1);
        applyArtSettings();
    });
}

double SnowEffect::frameRate() const {
    return scheduler().frameRate();
}

// The perspective of a layer, used for both the size and the speed of its flakes: 330 / 55 = 6 for
// the nearest layer 0, 4.4 for layer 1 and about 0.49 for layer 31.
double SnowEffect::sizeFactor(int d) {
    return 330.0 / (55.0 + 20.0 * d);
}

// The nearest layers are the most out of focus: 14 times blurCoeff at layer 0, falling by 2 per
// layer to 2 times at layer 6, where it stays for all layers behind.
double SnowEffect::blurRadius(int d) const {
    return d <= 6 ? blurCoeff * (14 - 2 * d) : 2 * blurCoeff;
}

// Only noted here; update() applies it on its next run, when it can rescale what is already
// placed. Zero, negative and non-finite values are ignored, which keeps width_ fit to divide by.
void SnowEffect::setWidth(double v) {
    if (std::isfinite(v) && v > 0) wantWidth_ = v;
}

void SnowEffect::setHeight(double v) {
    if (std::isfinite(v) && v > 0) wantHeight_ = v;
}

// A setting of the wrong type or an unknown name is reported and passed over, and the rest still
// apply. The flake settings must all be read before the build at the end, which takes its counts,
// samples and blur from them.
void SnowEffect::applyArtSettings() {
    const engine::Placement* placed = clip().placement();
    std::string address;
    if (placed) {
        for (const auto& setting : placed->settings) {
            const std::string& name = setting.first;
            const auto& value = setting.second;
            const double* number = std::get_if<double>(&value);
            auto wrong = [&](const char* kind) {
                engine::report("SnowEffect " + clip().path() + ": setting \"" + name +
                               "\" must be " + kind + "; it is left at its start value");
            };
            if (name == "flakeSamples") {
                if (auto* names = std::get_if<std::vector<std::string>>(&value))
                    flakeSamples = *names;
                else
                    wrong("a list of picture names");
            } else if (name == "slides") {
                if (auto* text = std::get_if<std::string>(&value))
                    address = *text;
                else
                    wrong("the address of a slide-show list");
            } else if (name == "numOfFlakes" || name == "blurCoeff" ||
                       name == "transitionDuration" || name == "wind" || name == "gravity" ||
                       name == "width" || name == "height") {
                if (!number) {
                    wrong("a number");
                    continue;
                }
                if (name == "numOfFlakes") {
                    if (*number > kMaxFlakes)
                        engine::report("SnowEffect " + clip().path() + ": " +
                                       engine::formatNumber(*number) + " flakes are too many; " +
                                       std::to_string(kMaxFlakes) + " are drawn");
                    // Clamped while still a double, because converting one outside the range of
                    // int is undefined. A negative number becomes 0.
                    numOfFlakes = static_cast<int>(std::clamp(*number, 0.0, 1.0 * kMaxFlakes));
                } else if (name == "blurCoeff")
                    blurCoeff = *number;
                else if (name == "transitionDuration")
                    transitionDuration = *number;
                else if (name == "wind")
                    setWind(*number);
                else if (name == "gravity")
                    setGravity(*number);
                else if (name == "width")
                    setWidth(*number);
                else
                    setHeight(*number);
            } else {
                engine::report("SnowEffect " + clip().path() + ": unknown setting \"" + name +
                               "\"");
            }
        }
    }
    setComponentInspectorSetting(false);
    // The list is asked for only now, whatever its place among the settings, so the groups its
    // slides go into exist. A relative address is taken from the art's directory.
    if (!address.empty()) {
        std::filesystem::path dir = stage().library().directory();
        bool relative = address.find("://") == std::string::npos && address.front() != '/';
        loadList(relative && !dir.empty() ? (dir / address).string() : address);
    }
}

// Despite its name this is the switch that builds the effect: false builds it the first time,
// while true, or a call once built, does nothing.
void SnowEffect::setComponentInspectorSetting(bool value) {
    if (value || built()) return;
    build();
}

std::shared_ptr<engine::Bitmap> SnowEffect::flakeBitmap(const Shape& shape, int d) const {
    // Dividing by 6 makes layer 0 the flake's designed size. The blur gets a margin on both sides:
    // a round flake 10 wide in layer 0, with blurCoeff 1, needs 1 + 2 * 14 + 10 = 39 pixels.
    double blur = blurRadius(d);
    double scale = sizeFactor(d) / 6;
    double w = shape.svg ? shape.svg->width : 2 * kFlakeRadius;
    double h = shape.svg ? shape.svg->height : 2 * kFlakeRadius;
    // Sized on the flake as drawn, not as designed: a far flake's picture is a few pixels, and
    // every transparent pixel around it would be blended on every frame.
    return std::make_shared<engine::Bitmap>(1 + static_cast<int>(std::floor(2 * blur + w * scale)),
                                            1 + static_cast<int>(std::floor(2 * blur + h * scale)));
}

void SnowEffect::paintFlake(const Shape& shape, int d, engine::Bitmap& bitmap,
                            std::string& problem) const {
    // Runs on several threads at once, so it writes only to the bitmap and problem text it was
    // given and leaves the reporting to makeFlakes(). The measures must stay the same as in
    // flakeBitmap(), or the flake would not sit inside its margin.
    double blur = blurRadius(d);
    double scale = sizeFactor(d) / 6;
    double w = shape.svg ? shape.svg->width : 2 * kFlakeRadius;
    double h = shape.svg ? shape.svg->height : 2 * kFlakeRadius;
    if (shape.svg) {
        std::string error;
        const engine::PictureDecoder* decoder = platform().decoder;
        // Our pictures have their origin at the top-left: the flake is centred by its box.
        if (!decoder ||
            !decoder->drawSvg(shape.svg->svg, w, h, {scale, scale, blur, blur}, bitmap, error))
            problem = "SnowEffect: flake sample \"" + shape.svg->name +
                      "\" cannot be drawn: " + (decoder ? error : "no picture decoder");
    } else {
        // The centre lies half a flake inside the margin: for layer 0 with blurCoeff 1 at 14 + 5 =
        // 19.
        engine::fillCircle(bitmap, blur + w * scale / 2, blur + h * scale / 2, kFlakeRadius * scale,
                           0xffffff);
    }
    // Blur quality 2: two box passes, as wide as the blur, spread the flake by `blur` on each
    // side: the margin the picture was given.
    engine::boxBlur(bitmap, blur, blur, 2);
}

void SnowEffect::build() {
    // The order of adding is the order of drawing: the background goes in before the snow, and the
    // still picture before the current one that loadNext() adds, so a new slide fades in over the
    // old.
    background_ = engine::Clip::createGroup(stage(), "background");
    still_ = engine::Clip::createGroup(stage(), "still");
    background_->addChild(still_);
    clip().addChild(background_);

    // Every layer gets at least one flake, even when numOfFlakes is 0. With 32 layers, 100 flakes
    // give 1 + 3 = 4 in each.
    perLayer_ = 1 + std::max(0, std::min(numOfFlakes, kMaxFlakes)) / kLayers;

    shapes_.clear();
    // A shape without a picture stands for the round flake, so shapes_ is never empty and the
    // divisions by its size in makeFlakes() hold.
    if (flakeSamples.empty()) shapes_.push_back({});
    const auto& pictures = stage().library().pictures();
    for (const std::string& name : flakeSamples) {
        auto it = pictures.find(name);
        if (it == pictures.end()) {
            engine::report("SnowEffect: flake sample \"" + name +
                           "\" is no picture of the art; a round flake takes its place");
            shapes_.push_back({});
        } else {
            // Only a pointer is kept: the picture belongs to the library, which must outlive this
            // effect.
            shapes_.push_back({it->second.get()});
        }
    }

    snow_ = engine::Clip::createGroup(stage(), "snow");
    snow_->setMouseEnabled(false);
    snow_->setMouseChildren(false);
    for (int d = 0; d < kLayers; ++d) {
        Layer& layer = layers_[d];
        layer.group = engine::Clip::createGroup(stage(), "layer" + std::to_string(d));
        layer.group->setMouseEnabled(false);
        layer.group->setMouseChildren(false);
        snow_->addChild(layer.group);
        layer.pictures.clear();
        layer.flakes.clear();
        layer.speeds.clear();
    }
    clip().addChild(snow_);
    // A decoder that reads documents on its own time gets them from now on; the flakes fall
    // from the first frame on which every sample can be drawn.
    if (samplesReady()) makeFlakes();
    everyFrame([this] { update(); });
}

bool SnowEffect::samplesReady() const {
    const engine::PictureDecoder* decoder = platform().decoder;
    // The loop does not stop at the first sample that is not ready, so the decoder is asked about
    // every one and can start on all of them. Without a decoder the answer is yes, and
    // paintFlake() then reports each sample it cannot draw.
    bool ready = true;
    for (const Shape& shape : shapes_)
        if (decoder && shape.svg && !decoder->ready(shape.svg->svg)) ready = false;
    return ready;
}

void SnowEffect::makeFlakes() {
    // Set first and never cleared here, so that update() does not make the flakes a second time.
    flakesMade_ = true;
    // Each layer's flakes are a few small documents drawn and blurred: some 0.3 ms each, 20 ms
    // for the title's two samples in 32 layers, painted side by side. The bitmaps are made
    // here, in order, and problems told in layer order, as one thread would.
    const std::size_t kinds = shapes_.size();
    std::vector<std::shared_ptr<engine::Bitmap>> bitmaps;
    for (int d = 0; d < kLayers; ++d)
        for (const Shape& shape : shapes_) bitmaps.push_back(flakeBitmap(shape, d));
    std::vector<std::string> problems(bitmaps.size());
    // Hands each index to exactly one painter. No lock is needed, because each index has its own
    // bitmap and problem text and neither vector changes size while the painters run.
    std::atomic<std::size_t> next{0};
    auto paint = [&] {
        // The index runs through the samples within each layer, in the order the bitmaps were
        // made: with two samples, index 7 is sample 1 of layer 3.
        for (std::size_t i; (i = next++) < bitmaps.size();)
            paintFlake(shapes_[i % kinds], static_cast<int>(i / kinds), *bitmaps[i], problems[i]);
    };
    std::vector<std::thread> helpers;
#ifndef __EMSCRIPTEN__
    unsigned cores = std::thread::hardware_concurrency();
    // This thread paints too, so eight cores give three helpers. hardware_concurrency() may answer
    // 0 when it cannot tell; the clamp makes that one core and no helper.
    for (unsigned t = 1; t < std::clamp(cores, 1u, 4u); ++t) {
        try {
            helpers.emplace_back(paint);
        } catch (const std::system_error&) {
            break;  // no thread to be had: this one paints the rest
        }
    }
#endif
    paint();
    // All helpers must have ended before the problems are read and the bitmaps moved away. They
    // also use this function's locals, and destroying a thread that is not joined ends the
    // program.
    for (std::thread& h : helpers) h.join();
    for (const std::string& p : problems)
        if (!p.empty()) engine::report(p);

    std::uniform_real_distribution<double> unit(0.0, 1.0), signedUnit(-1.0, 1.0);
    for (int d = 0; d < kLayers; ++d) {
        Layer& layer = layers_[d];
        for (std::size_t k = 0; k < kinds; ++k)
            layer.pictures.push_back(engine::PictureAsset::fromBitmap(
                std::move(bitmaps[static_cast<std::size_t>(d) * kinds + k])));
        for (int i = 0; i < perLayer_; ++i) {
            // The flakes of a layer share its few painted pictures in turn: with two samples, even
            // flakes take the first and odd ones the second.
            auto flake = std::make_shared<engine::Picture>(
                stage(), "", layer.pictures[static_cast<std::size_t>(i) % layer.pictures.size()]);
            flake->setPosition(unit(random_) * width_, unit(random_) * height_);
            // A plain pointer for the loop in update(); the layer's group holds the flake, so
            // flakes must not be removed from the group while this list is in use.
            layer.flakes.push_back(flake.get());
            // A sideways drift the flake keeps for good, up to 6 pixels a step either way in layer
            // 0 and less in the layers behind.
            layer.speeds.push_back(sizeFactor(d) * signedUnit(random_));
            layer.group->addChild(std::move(flake));
        }
    }
}

void SnowEffect::update() {
    // Samples may become ready long after build(), so this is asked on every frame until the
    // flakes exist.
    if (!flakesMade_ && samplesReady()) makeFlakes();
    wind_.step();
    gravity_.step();

    // These stay 1 except on the frame that takes over a new size, when they stretch the positions
    // already given.
    double sx = 1, sy = 1;
    if (wantWidth_ != width_ || wantHeight_ != height_) {
        sx = wantWidth_ / width_;
        sy = wantHeight_ / height_;
        width_ = wantWidth_;
        height_ = wantHeight_;
        coverFit();
        if (fade_ >= 0 && still_->numChildren() > 0) {
            still_->setScaleX(still_->scaleX() * sx);
            still_->setScaleY(still_->scaleY() * sy);
        }
        // The flip below turns this into 1, so on the frame of a resize the far layers move as
        // well. Otherwise they would miss the stretch, which is applied on this one frame only.
        toggle_ = 0;
    }

    if (fade_ >= 0) {
        // fade_ counts down the frames left: at 30 frames a second and a 2-second transition it
        // starts at 60 with alpha 0, passes 0.5 at 30 and reaches 1 at 0. It then goes to -1,
        // which means no fade is running.
        if (auto* pic = currentBackground())
            pic->setAlpha(1.0 - fade_ / (frameRate() * transitionDuration));
        --fade_;
    }

    // While the snow is hidden the flakes stand still, and so does the countdown to the next
    // slide.
    if (!snow_->shown()) return;

    toggle_ ^= 1;
    double wind = wind_.value, gravity = gravity_.value;
    for (int d = 0; d < kLayers; ++d) {
        // Layers from 8 on move two steps on every second frame. Their average speed is the same
        // at half the work, and their steps are small enough for it: layer 8 has a size factor of
        // about 1.5 against 6 in front.
        int steps = d < 8 ? 1 : (toggle_ ? 2 : 0);
        if (steps == 0) continue;
        Layer& layer = layers_[d];
        double f = sizeFactor(d);
        double stepY = f * gravity * steps;
        double windX = f * wind;
        for (std::size_t i = 0; i < layer.flakes.size(); ++i) {
            engine::DisplayObject* flake = layer.flakes[i];
            double x = flake->x() + (layer.speeds[i] + windX) * steps;
            double y = flake->y() + stepY;
            // A flake that leaves at the bottom comes in again at the top edge with its x kept;
            // one that leaves at a side comes in at the other.
            if (y > height_) y = kWrapEdge;
            if (x > width_)
                x = kWrapEdge;
            else if (x < kWrapEdge)
                x = width_;
            flake->setPosition(x * sx, y * sy);
        }
    }

    // The slide is changed one frame after the count has passed 0; loadNext() sets the count anew.
    if (toNextLoad_ < 0) {
        if (list_) loadNext();
    } else {
        --toNextLoad_;
    }
}

void SnowEffect::load(std::optional<std::vector<SlideEntry>> list, const std::string& base) {
    // A given list replaces the show and starts at its first entry. Without one, the call moves
    // the present show on to its next entry at once.
    if (list) {
        list_ = std::move(list);
        base_ = base;
        next_ = 0;
    }
    if (!list_) return;
    // loadNext() puts pictures into the groups that build() makes, so they must exist first.
    if (!built()) setComponentInspectorSetting(false);
    loadNext();
}

void SnowEffect::loadList(const std::string& address) {
    engine::PictureLoader* loader = platform().pictures;
    if (!loader) return;
    // Keeps everything up to the last slash, for the slides' relative addresses: "show/list.xml"
    // gives "show/". Without a slash find_last_of() gives npos, which plus 1 wraps to 0, and the
    // base is empty.
    std::string base = address.substr(0, address.find_last_of('/') + 1);
    loader->load(
        address, guarded<engine::LoadedPicture>([this, address, base](const auto& r) {
            std::string error = r.error;
            std::optional<std::vector<SlideEntry>> list;
            if (r.ok) list = readSlideList(r.bytes, error);
            if (!list) {
                engine::report("slide show " + address + ": " + error + "; no slides are shown");
                return;
            }
            if (list->empty()) {
                engine::report("slide show " + address + ": the list has no entries");
                return;
            }
            load(std::move(list), base);
        }));
}

void SnowEffect::loadNext() {
    // An empty list has no next entry; the snow goes on alone.
    if (!list_ || list_->empty()) return;
    // The show runs round: of three entries it takes 0, 1, 2 and then 0 again.
    std::size_t index = next_ % list_->size();
    next_ = (index + 1) % list_->size();
    const SlideEntry& entry = (*list_)[index];

    double frames = std::floor(slideSeconds(entry) * frameRate());
    // Limited while still a double, since a very long duration would not fit an int. 10 seconds at
    // 30 frames a second make 300.
    toNextLoad_ = static_cast<int>(std::min(frames, 1.0 * std::numeric_limits<int>::max()));
    if (entry.wind)
        if (auto v = readNumber(*entry.wind)) setWind(*v);
    if (entry.gravity)
        if (auto v = readNumber(*entry.gravity)) setGravity(*v);

    // Raised before the address is looked at, so a late answer for the previous entry is dropped
    // even when this entry has nothing to load.
    ++serial_;
    if (loadedOnce_) {
        // The picture on screen stays as the still one under the next. When the last load
        // brought nothing, the still picture from before stays: nothing blank is shown.
        if (current_->numChildren() > 0) {
            auto shown = current_->children().front();
            while (still_->numChildren() > 0) still_->removeChild(still_->childAt(0));
            // The next slide may come before the fade has ended; the picture must then be opaque
            // as the one underneath.
            shown->setAlpha(1);
            still_->addChild(shown);
        }
        // Takes back any stretch that update() gave this group for a resize during the last fade.
        still_->setScale(1);
    } else {
        current_ = engine::Clip::createGroup(stage(), "current");
        background_->addChild(current_);
        loadedOnce_ = true;
    }
    fade_ = -1;

    // The entry's wind, gravity and duration already count by now, so an entry without a picture
    // still changes the snow and takes its time in the show.
    if (!entry.url || entry.url->empty()) {
        engine::report("slide show: entry " + std::to_string(index + 1) +
                       " has no \"url\"; it is passed over");
        return;
    }
    const std::string& url = *entry.url;
    // A url with a scheme or a leading slash is used as it stands; any other is looked for beside
    // the list. front() needs the check for an empty url above.
    bool relative = url.find("://") == std::string::npos && url.front() != '/';
    std::string address = relative ? base_ + url : url;
    engine::PictureLoader* loader = platform().pictures;
    if (!loader) return;
    std::uint64_t serial = serial_;
    loader->load(address, guarded<engine::LoadedPicture>([this, serial, address](const auto& r) {
                     arrived(serial, r, address);
                 }));
}

void SnowEffect::arrived(std::uint64_t serial, const engine::LoadedPicture& r,
                         const std::string& address) {
    if (serial != serial_) return;  // the show has moved on to another entry
    // An empty picture must stop here, because coverFit() divides by its width and height.
    if (!r.ok || !r.bitmap || r.bitmap->width() == 0 || r.bitmap->height() == 0) {
        engine::report("slide show: " + (r.error.empty() ? "cannot show " + address : r.error));
        return;
    }
    snow_->setVisible(true);
    // Named, so that a script can tell a slide on show (`snow.background.current.slide`).
    auto picture = std::make_shared<engine::Picture>(stage(), "slide",
                                                     engine::PictureAsset::fromBitmap(r.bitmap));
    double frames = frameRate() * transitionDuration;
    if (frames > 0) {
        picture->setAlpha(0);
        // update() works out the alpha from this count on the following frames, starting from the
        // 0 set above.
        fade_ = static_cast<int>(std::floor(frames));
    } else {
        // No time to fade in: the picture is simply there.
        fade_ = -1;
    }
    current_->addChild(std::move(picture));
    // Must follow the adding, since the picture to fit is looked up as the first child of
    // current_.
    coverFit();
}

void SnowEffect::coverFit() {
    engine::DisplayObject* pic = currentBackground();
    if (!pic) return;
    engine::Rect b = pic->contentBounds();
    // The larger ratio fills the whole area and lets the picture overhang on one axis. A 400 by
    // 400 picture in an area of 800 by 600 has ratios 2 and 1.5: it is drawn at 800 by 800 and
    // placed at y = -100, so equal strips are lost above and below.
    double s = std::max(width_ / b.w, height_ / b.h);
    pic->setScale(s);
    pic->setPosition((width_ - b.w * s) / 2, (height_ - b.h * s) / 2);
}

engine::DisplayObject* SnowEffect::currentBackground() const {
    // Null before the first slide and while the next one is still on its way, so callers must
    // check it.
    return current_ && current_->numChildren() > 0 ? current_->childAt(0) : nullptr;
}

engine::DisplayObject* SnowEffect::stillBackground() const {
    return still_ && still_->numChildren() > 0 ? still_->childAt(0) : nullptr;
}

}  // namespace game
