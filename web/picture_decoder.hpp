#pragma once
// Pictures decoded by the browser: PNG, JPEG and SVG files and the art's SVG documents read
// into images on the browser's own time, then drawn into bitmaps at once. A document is read
// once, kept by its bytes, and drawn as often as asked.
#include "engine/platform.hpp"
#include "frontend/main_queue.hpp"

#include <functional>
#include <map>
#include <string>

namespace web {

class PagePictureDecoder : public engine::PictureDecoder {
public:
    explicit PagePictureDecoder(frontend::MainQueue& queue);
    // Null (with `error`) while the browser is still reading the bytes; read() says when not.
    std::shared_ptr<engine::Bitmap> decode(const std::string& bytes, int maxSide,
                                           std::string& error) const override;
    bool drawSvg(const std::string& svg, double width, double height, const engine::Transform& t,
                 engine::Bitmap& into, std::string& error) const override;
    bool ready(const std::string& svg) const override;

    // Has the browser read the bytes, then calls `then` on the loop's turn (at once after a
    // read done before). The bytes are copied: they need not outlive the call.
    void read(const std::string& bytes, std::function<void()> then);
    // Lets the browser drop its image of the bytes (a loaded file, decoded once).
    void forget(const std::string& bytes);
    // The browser's answer for read ticket `ticket`.
    void readDone(int ticket);

private:
    frontend::MainQueue& queue_;
    int next_ = 1;
    std::map<int, std::function<void()>> waiting_;
};

}  // namespace web
