// A picture's bytes as the art or a download gives them: their size is read or refused, and
// the whole document is parsed and drawn or refused, never anything else.
#include "engine/library.hpp"
#include "frontend/picture_check.hpp"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    double w = 0, h = 0;
    if (engine::svgSize(bytes, w, h) && !(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0))
        std::abort();  // a size that was taken must be one a picture can have
    (void)frontend::svgProblem(bytes);
    return 0;
}
