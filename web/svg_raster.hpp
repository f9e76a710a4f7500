#pragma once
// Pictures in the page are rasterised by the browser itself: each SVG is decoded once into an
// image, then drawn into a canvas at the exact pixel size the stage needs, so the page needs no
// SVG library of its own and pictures stay sharp at any screen size.
#include <string>
#include <vector>

namespace web {

enum class Raster { Ready, Waiting, Failed };

// Queues a picture for decoding; later calls for the same name do nothing. The browser decodes
// a few at a time between frames; one that is drawn before its turn is decoded at once.
// The text of `svg` is read when its turn comes: it must stay where it is until then (the
// art's pictures live as long as the page).
void preparePicture(const std::string& name, const std::string& svg);

// Draws the picture at width x height pixels into `rgba` (rows from the top-left, bytes R, G,
// B, A, alpha not premultiplied). Waiting: its image is still being decoded (try again on a
// later frame). Failed: the browser cannot read it; `error` says so.
Raster rasterisePicture(const std::string& name, const std::string& svg, int width, int height,
                        std::vector<unsigned char>& rgba, std::string& error);

}  // namespace web
