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

// Loads the real art folder of the source tree, so the names the tests play, such as "Door" and
// "End", have to exist there.
std::shared_ptr<engine::Library> art() {
    return engine::Library::loadDirectory(fs::path(SIXROOMS_SOURCE_DIR) / "art");
}

// Must be created before the MixerSound under test, since SDL reads SDL_AUDIODRIVER when audio is
// initialised. There is no destructor, so the setting outlives the object and stays for the rest
// of the process.
struct DummyAudio {
    DummyAudio() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST(MixerSound, PlaysTheArtsSoundsAndStopsThemAll) {
    DummyAudio dummy;
    auto lib = art();
    frontend::MixerSound sound(*lib);
    ASSERT_TRUE(sound.deviceOpen());
    // Equality means that each sound the art names was decoded; one unreadable file would make the
    // count fall short.
    EXPECT_EQ(sound.loaded(), lib->sounds().size());
    EXPECT_EQ(sound.playing(), 0);
    sound.play("Door");
    sound.play("End");
    EXPECT_EQ(sound.playing(), 2);
    // An unknown name is ignored: nothing is thrown and the count stays at 2.
    sound.play("no such sound");
    EXPECT_EQ(sound.playing(), 2);
    sound.stopAll();
    EXPECT_EQ(sound.playing(), 0);
    // More presses than voices: the newest still sounds.
    for (int i = 0; i < 20; ++i) sound.play("End");
    // Only a lower bound is checked, so the test does not depend on how many voices the mixer has.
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
    // A count of 1, not 2, shows that the "Door" asked for while muted was dropped rather than
    // kept back for later.
    EXPECT_EQ(sound.playing(), 1);
}

TEST(MixerSound, ABrokenSoundFileIsToldAndTheOthersStillPlay) {
    DummyAudio dummy;
    // mkdtemp overwrites the X's in place, so it needs a writable string and not a literal.
    std::string pattern = (fs::path(testing::TempDir()) / "sounds-XXXXXX").string();
    fs::path dir = ::mkdtemp(pattern.data());
    fs::copy_file(fs::path(SIXROOMS_SOURCE_DIR) / "art/sounds/button.wav", dir / "good.wav");
    // The text begins like a WAV file but has no valid chunks after that, so the file opens and
    // then fails to decode. The temporary stream closes at the end of the statement, which puts
    // the bytes in the file before the library is loaded.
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

// Opened later, nothing is opened until asked; a sound asked for first opens it at once and is
// heard, as it would have been with the device opened at the start.
TEST(MixerSound, OpenedLaterOpensInTheBackgroundOrForTheFirstSound) {
    DummyAudio dummy;
    auto lib = art();
    {
        frontend::MixerSound sound(*lib, frontend::MixerSound::Opening::Later);
        EXPECT_FALSE(sound.deviceOpen());
        EXPECT_EQ(sound.loaded(), 0u);
        sound.stopAll();
        sound.openInBackground();
        // Nothing waits between the request and this check, so deviceOpen() has to answer for the
        // finished opening, not for one still under way.
        ASSERT_TRUE(sound.deviceOpen());
        EXPECT_EQ(sound.loaded(), lib->sounds().size());
        sound.play("Door");
        EXPECT_EQ(sound.playing(), 1);
    }
    {
        frontend::MixerSound sound(*lib, frontend::MixerSound::Opening::Later);
        // No openInBackground() comes first here: play() itself has to open the device and load
        // the sounds before it can be heard.
        sound.play("Door");
        EXPECT_EQ(sound.playing(), 1);
        sound.openInBackground();  // already open: nothing more
        EXPECT_EQ(sound.loaded(), lib->sounds().size());
        EXPECT_EQ(sound.playing(), 1);
    }
}

TEST(MixerSound, WithoutAnAudioDeviceOrTheSoundLibraryTheGamePlaysOnInSilence) {
    // Three ways to have no sound: a driver SDL does not know, a mixer library that does not
    // exist, and a library that loads but lacks the mixer's functions.
    const struct {
        const char* driver;
        const char* mixer;
        const char* errorHas;
    } cases[] = {
        {"no-such-driver", "libSDL2_mixer-2.0.so.0", "no sound"},
        {"dummy", "libsixrooms-no-such-mixer.so.0",
         "no sound (the sound library libsixrooms-no-such-mixer.so.0 cannot be used"},
        {"dummy", "libm.so.6", "it has no Mix_OpenAudio"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mixer);
        ::setenv("SDL_AUDIODRIVER", c.driver, 1);
        // With Now the failure comes while constructing; with Later it comes once the opening is
        // asked for. Both have to leave the same message and a usable, silent object.
        for (auto opening :
             {frontend::MixerSound::Opening::Now, frontend::MixerSound::Opening::Later}) {
            testing::internal::CaptureStderr();
            {
                frontend::MixerSound sound(*art(), opening, c.mixer);
                sound.openInBackground();
                EXPECT_FALSE(sound.deviceOpen());
                sound.play("Button");
                sound.setMuted(true);
                sound.stopAll();
                EXPECT_EQ(sound.playing(), 0);
            }
            // The sound object is already destroyed here, so whatever it printed up to its end is
            // in the captured text.
            std::string err = testing::internal::GetCapturedStderr();
            EXPECT_NE(err.find(c.errorHas), std::string::npos) << err;
        }
    }
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
