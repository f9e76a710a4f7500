#pragma once
// Picture files into pixels (PNG and JPEG through the system's image library, SVG through the
// same library that draws the art; nothing else), and the art's SVG documents drawn into
// bitmaps. A picture declaring more pixels than memory should hold for it is refused before it
// is decoded. Holds no state: one decoder may serve several threads.
#include "engine/platform.hpp"

namespace frontend {

class SystemPictureDecoder : public engine::PictureDecoder {
public:
    std::shared_ptr<engine::Bitmap> decode(const std::string& bytes, int maxSide,
                                           std::string& error) const override;
    bool drawSvg(const std::string& svg, double width, double height, const engine::Transform& t,
                 engine::Bitmap& into, std::string& error) const override;
};

}  // namespace frontend
