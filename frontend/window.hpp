#pragma once
// The game's window: the stage stretched over it, the mouse and touch screen as the pointer,
// the real clock driving the scheduler, and the desktop's lifecycle as the application notices.
#include "engine/automation.hpp"
#include "engine/platform.hpp"
#include "engine/scheduler.hpp"
#include "engine/stage.hpp"
#include "frontend/main_queue.hpp"

#include <functional>
#include <string>
#include <vector>

namespace frontend {

// The desktop's side of engine::Application. The window feeds it the system's notices.
class SdlApplication : public engine::Application {
public:
    void onActivate(std::function<void()> handler) override;
    void onDeactivate(std::function<void()> handler) override;
    void onInvoke(std::function<void()> handler) override;
    void onExiting(std::function<void()> handler) override;
    // Ends the window's loop at the end of its current turn.
    void quit() override { quitRequested_ = true; }
    // Keeps the screen saver away while awake; remembered until a window exists.
    void keepAwake(bool awake) override;
    std::string architecture() const override;

    bool quitRequested() const { return quitRequested_; }
    bool active() const { return active_; }
    bool keptAwake() const { return awake_; }

    // The system says the app is in front (or not). Only changes reach the handlers: the
    // desktop tells the same thing several ways (focus, minimise, background).
    void setActive(bool active);
    void invoke();
    void exiting();

private:
    bool quitRequested_ = false;
    bool active_ = true;
    bool awake_ = false;
    std::vector<std::function<void()>> activate_, deactivate_, invoke_, exiting_;
};

struct WindowOptions {
    std::string title = "Six Rooms";
    int width = 800;
    int height = 480;
    bool fullscreen = false;
    // An automation script to run on the real clock with the window up; the window then closes
    // when the script ends and runWindow returns the script's status. Empty: no script.
    std::string scriptFile;
    // Game fields the script may read (may be null).
    const engine::FieldRegistry* fields = nullptr;
    // Prints "first frame N ms" (N: milliseconds since the process started) on standard output
    // once the first frame is on screen, then returns 0.
    bool firstFrameExit = false;
    // Draw with SDL's software renderer even where an accelerated one exists.
    bool softwareRenderer = false;
    // Called every turn, once the game's clock has caught up with the real one, before drawing.
    // It returns true when it moved the game's clock on by itself (a script on the virtual
    // clock): the real clock then goes on from wherever it left the game's.
    std::function<bool()> driver;
    // Writes a line per drawn frame to this file (see frontend/frame_trace.hpp). Empty: none.
    std::string frameTimesFile;
    // Every frame drawn and sent to the screen whole, not only the places that changed.
    bool redrawAll = false;
    // Called once the first frame is on screen: for what the game needs soon but the first
    // frame does not.
    std::function<void()> afterFirstFrame;
    // Given to the renderer (see RendererOptions::pictureMade).
    std::function<void(const engine::PictureAsset&)> pictureMade;
};

// Give this to the MainQueue as its wake-up, so that a job posted from a worker wakes the
// window's loop from its sleep. Safe from any thread, and before or after the window exists.
void wakeWindow();

// The languages the system prefers, best first ("de-DE", "en"), as SDL tells them; may be empty.
std::vector<std::string> preferredLanguages();

// Opens the window and runs until the game quits, the window is closed (the exiting notice is
// delivered first), or the script ends. The stage should be started. Returns the exit status:
// 0, or 1 when the window could not be made or the script failed.
int runWindow(engine::Stage& stage, engine::Scheduler& scheduler, SdlApplication& app,
              MainQueue& queue, const WindowOptions& options = {});

}  // namespace frontend
