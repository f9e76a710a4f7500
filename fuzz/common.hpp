#pragma once
// What the fuzz targets share: a scratch folder of their own and its files, and a short run of a
// loaded library on a stage, so that art which loads is also played.
#include "engine/behaviour.hpp"
#include "engine/library.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace fuzz {

// A folder for this process, in memory where the machine has it; removed when the process ends.
inline const std::filesystem::path& scratch() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::filesystem::path base = ::access("/dev/shm", W_OK) == 0
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
            path = base / ("sixrooms-fuzz-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static Folder folder;
    return folder.path;
}

inline void write(const std::filesystem::path& file, const char* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

inline std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The real art's pictures (and clip files) seen from a scratch library folder.
inline void linkArt(const std::filesystem::path& folder, const char* part) {
    std::error_code ec;
    std::filesystem::create_directory_symlink(
        std::filesystem::path(SIXROOMS_SOURCE_DIR) / "art" / part, folder / part, ec);
}

// A fault the target itself finds: printed, then aborted so that the fuzzer keeps the input.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "fuzz target found: %s\n", what.c_str());
    std::abort();
}

// Plays the library's root for a second of frames and presses the middle of the stage.
inline void play(const std::shared_ptr<engine::Library>& library) {
    engine::Scheduler scheduler(library->frameRate());
    engine::BehaviourRegistry registry;
    engine::Stage stage(library, registry, scheduler);
    stage.start();
    double x = library->stageWidth() / 2, y = library->stageHeight() / 2;
    stage.pointerMove(x, y);
    stage.pointerDown(x, y);
    scheduler.advanceBy(1000);
    stage.pointerUp(x, y);
    (void)stage.hitTarget(1, 1);
}

// Loads the library in the folder and, when it loads, plays it; refused art ends the input.
inline void loadAndPlay(const std::filesystem::path& folder) {
    std::shared_ptr<engine::Library> library;
    try {
        library = engine::Library::loadDirectory(folder);
    } catch (const engine::ArtError&) {
        return;
    }
    play(library);
}

}  // namespace fuzz
