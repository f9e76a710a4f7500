// SDL_mixer playing the art's sounds, on SDL's dummy audio driver: real mixing, no speaker.
#include "engine/library.hpp"
#include "frontend/sound.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::shared_ptr<engine::Library> art() {
    return engine::Library::loadDirectory(fs::path(SIXROOMS_SOURCE_DIR) / "art");
}

struct DummyAudio {
    DummyAudio() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST(MixerSound, PlaysTheArtsSoundsAndStopsThemAll) {
    DummyAudio dummy;
    auto lib = art();
    frontend::MixerSound sound(*lib);
    ASSERT_TRUE(sound.deviceOpen());
    EXPECT_EQ(sound.loaded(), lib->sounds().size());
    EXPECT_EQ(sound.playing(), 0);
    sound.play("Door");
    sound.play("End");
    EXPECT_EQ(sound.playing(), 2);
    sound.play("no such sound");
    EXPECT_EQ(sound.playing(), 2);
    sound.stopAll();
    EXPECT_EQ(sound.playing(), 0);
    // More presses than voices: the newest still sounds.
    for (int i = 0; i < 20; ++i) sound.play("End");
    EXPECT_GT(sound.playing(), 0);
    sound.stopAll();
}

TEST(MixerSound, MutingSilencesWhatPlaysAndWhatIsAskedFor) {
    DummyAudio dummy;
    frontend::MixerSound sound(*art());
    ASSERT_TRUE(sound.deviceOpen());
    sound.play("Door");
    ASSERT_EQ(sound.playing(), 1);
    sound.setMuted(true);
    EXPECT_TRUE(sound.muted());
    EXPECT_EQ(sound.playing(), 0);
    sound.play("Door");
    EXPECT_EQ(sound.playing(), 0);
    sound.setMuted(false);
    sound.play("Door");
    EXPECT_EQ(sound.playing(), 1);
}

TEST(MixerSound, ABrokenSoundFileIsToldAndTheOthersStillPlay) {
    DummyAudio dummy;
    std::string pattern = (fs::path(testing::TempDir()) / "sounds-XXXXXX").string();
    fs::path dir = ::mkdtemp(pattern.data());
    fs::copy_file(fs::path(SIXROOMS_SOURCE_DIR) / "art/sounds/button.wav", dir / "good.wav");
    std::ofstream(dir / "bad.wav") << "RIFF, but not really";
    std::ofstream(dir / "library.json")
        << R"({"root": "R", "sounds": {"Good": "good.wav", "Bad": "bad.wav"},
               "clips": {"R": {}}})";
    auto lib = engine::Library::loadDirectory(dir);
    testing::internal::CaptureStderr();
    {
        frontend::MixerSound sound(*lib);
        ASSERT_TRUE(sound.deviceOpen());
        EXPECT_EQ(sound.loaded(), 1u);
        sound.play("Bad");
        EXPECT_EQ(sound.playing(), 0);
        sound.play("Good");
        EXPECT_EQ(sound.playing(), 1);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("the sound Bad"), std::string::npos) << err;
    fs::remove_all(dir);
}

TEST(MixerSound, WithoutAnAudioDeviceTheGamePlaysOnInSilence) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    {
        frontend::MixerSound sound(*art());
        EXPECT_FALSE(sound.deviceOpen());
        sound.play("Button");
        sound.setMuted(true);
        sound.stopAll();
        EXPECT_EQ(sound.playing(), 0);
    }
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no sound"), std::string::npos) << err;
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
