#include "frontend/window.hpp"

#include "frontend/architecture.hpp"
#include "frontend/frame_trace.hpp"
#include "frontend/renderer.hpp"
#include "frontend/screenshot.hpp"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace frontend {

std::vector<std::string> preferredLanguages() {
    std::vector<std::string> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    for (const SDL_Locale* l = locales; l && l->language; ++l)
        out.push_back(std::string(l->language) + (l->country ? "-" + std::string(l->country) : ""));
    SDL_free(locales);
    return out;
}
namespace {

// Taken while the program's objects are set up before main; what it misses (the dynamic
// loader's work) is a few milliseconds.
const std::chrono::steady_clock::time_point kProcessStart = std::chrono::steady_clock::now();

// Set while a window loop is running; wake-ups sent at other times are dropped (the loop
// drains the queue on its first turn anyway).
std::atomic<bool> gLoopRunning{false};

// The name the game knows a key by: the library's name, one word (the scripts' own form);
// both Enter keys are "Return", and Tab held with Shift is "Shift+Tab" (keyboard play's way
// back through the focus ring).
std::string keyName(const SDL_Keysym& k) {
    if (k.sym == SDLK_KP_ENTER) return "Return";
    if (k.sym == SDLK_TAB && (k.mod & KMOD_SHIFT)) return "Shift+Tab";
    std::string name = SDL_GetKeyName(k.sym);
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

// A kernel graphics device (or the proprietary driver's) is what a GL needs to be fast.
bool graphicsDevicePresent() {
#ifdef __EMSCRIPTEN__
    return true;  // a page draws through the browser's WebGL
#else
    std::error_code ec;
    return std::filesystem::exists("/dev/dri", ec) || std::filesystem::exists("/dev/nvidia0", ec);
#endif
}

bool rasterisesOnProcessor(SDL_Renderer* r) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString || !SDL_GL_GetCurrentContext()) return false;
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (!name) return false;
    std::string n(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (n.find(soft) != std::string::npos) return true;
    return false;
}

void run(const std::vector<std::function<void()>>& handlers) {
    // A copy: a handler may register another.
    auto copy = handlers;
    for (auto& h : copy)
        if (h) h();
}

class Window {
public:
    Window(engine::Stage& stage, engine::Scheduler& scheduler, SdlApplication& app,
           MainQueue& queue, const WindowOptions& options)
        : stage_(stage), scheduler_(scheduler), app_(app), queue_(queue), options_(options) {}

    ~Window() {
        gLoopRunning = false;
        renderer_.reset();
        if (sdl_) SDL_DestroyRenderer(sdl_);
        if (window_) SDL_DestroyWindow(window_);
        if (hand_) SDL_FreeCursor(hand_);
        if (arrow_) SDL_FreeCursor(arrow_);
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // Returns an error message, empty on success.
    std::string open() {
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // Touches arrive as finger events and become the pointer; the mouse events SDL makes
        // up from them are dropped by their id. Mouse clicks make no touches, unless asked to
        // from the environment (the only way to try the touch path without a touch screen).
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // SDL_RENDER_DRIVER from the environment picks the renderer outright.
        const char* driver = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
        bool chosen = driver && *driver;
        bool software =
            options_.softwareRenderer || (chosen && std::strcmp(driver, "software") == 0);
        // A GL that rasterises on the processor (llvmpipe: no graphics device, or an X server
        // without one) draws no faster than SDL's own software renderer, costs more to start,
        // and under Xvfb showed finished frames only after a later one: use software there.
        bool accelerated = !software && (chosen || graphicsDevicePresent());
        // Without this, the software renderer's frames take a detour through a GL texture. It
        // must be said before the video starts: set later, the window is already made for GL
        // (measured: start to first frame 242 ms and 104 MiB with it late, 93 ms and 38 MiB).
        if (!accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return std::string("cannot open a window: ") + SDL_GetError();
        videoStarted_ = true;
        mouseAsTouch_ = SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_FALSE);

        if (std::string error = createWindow(); !error.empty()) return error;
        if (accelerated) {
            sdl_ = SDL_CreateRenderer(window_, -1,
                                      SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
            if (sdl_ && !chosen && rasterisesOnProcessor(sdl_)) {
                // The window was made for GL; a fresh one takes the plain framebuffer.
                SDL_DestroyRenderer(sdl_);
                sdl_ = nullptr;
                SDL_DestroyWindow(window_);
                window_ = nullptr;
                if (std::string error = createWindow(); !error.empty()) return error;
            }
        }
        if (!sdl_) {
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            sdl_ =
                SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
        }
        if (!sdl_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!sdl_) return std::string("cannot draw in the window: ") + SDL_GetError();
        RendererOptions drawing;
        drawing.pictureMade = options_.pictureMade;
        drawing.redrawChangesOnly = !options_.redrawAll;
        SDL_RendererInfo info;
        software_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        sent_.reserve(16);
        renderer_ = std::make_unique<Renderer>(sdl_, drawing);
        if (!options_.frameTimesFile.empty()) {
            trace_ = std::make_unique<FrameTrace>(options_.frameTimesFile);
            if (!trace_->error().empty()) return trace_->error();
        }

        hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
        arrow_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
        if (app_.keptAwake())
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();

        startTicks_ = SDL_GetTicks64();
        clockBase_ = scheduler_.now();
        gLoopRunning = true;
        return {};
    }

    bool running() const { return running_ && !app_.quitRequested(); }
    // The SDL renderer the window draws with ("software", "opengl", ...).
    std::string rendererName() const {
        SDL_RendererInfo info;
        return sdl_ && SDL_GetRendererInfo(sdl_, &info) == 0 ? info.name : "";
    }
    bool firstFrameShown() const { return presented_; }

    // Runs turns until the game quits or the window is closed.
    void runForever() {
        while (running()) turn(std::nullopt);
    }

    // Runs the window for ms real milliseconds (or less, if it is closed meanwhile).
    void runFor(engine::TimeMs ms) {
        Uint64 deadline = SDL_GetTicks64() + static_cast<Uint64>(std::max<engine::TimeMs>(0, ms));
        do {
            turn(deadline);
        } while (running() && SDL_GetTicks64() < deadline);
    }

    // One turn of the loop: sleep until something is due (an event, a scheduled job, a frame
    // to draw, or the deadline), take the events, run the posted jobs, move the game's clock to
    // the real one, and draw if anything changed.
    void turn(std::optional<Uint64> deadline) {
        Sint64 timeout = 1000;
        engine::TimeMs now = clock();
        engine::TimeMs due = scheduler_.nextDue();
        // Everything due at or before the clock has run, so a due time not after it means that
        // nothing is scheduled at all.
        if (due > scheduler_.now())
            timeout = std::min<Sint64>(timeout, std::max<Sint64>(0, due - now));
        if (needsDraw()) timeout = 0;
        if (cursorUnsure_) timeout = std::min<Sint64>(timeout, 15);
        if (deadline) {
            Uint64 t = SDL_GetTicks64();
            timeout =
                std::min<Sint64>(timeout, t >= *deadline ? 0 : static_cast<Sint64>(*deadline - t));
        }
        SDL_Event ev;
        bool woken = SDL_WaitEventTimeout(&ev, static_cast<int>(timeout));
        auto awake = FrameTrace::Clock::now();
        if (woken) {
            handle(ev);
            while (SDL_PollEvent(&ev)) handle(ev);
        }
        queue_.drain();
        engine::TimeMs target = clock();
#ifdef __EMSCRIPTEN__
        // A page gets no turns while it is hidden or frozen: back, it goes on from where it
        // stopped rather than running every frame tick it missed in one burst.
        constexpr engine::TimeMs kMostCaughtUp = 250;
        if (target > scheduler_.now() + kMostCaughtUp) {
            clockBase_ = scheduler_.now() + kMostCaughtUp;
            startTicks_ = SDL_GetTicks64();
            target = clockBase_;
        }
#endif
        if (target > scheduler_.now()) scheduler_.advanceTo(target);
        if (options_.driver && options_.driver()) {
            // It moved the game's clock on by itself: the real clock goes on from there.
            clockBase_ = scheduler_.now();
            startTicks_ = SDL_GetTicks64();
        }
        // Finding what lies under the pointer shapes the pictures there, the whole background
        // at the start: not before the first frame, which shows no pointer yet.
        if (presented_) updateCursor();
        if (trace_) trace_->updated(FrameTrace::Clock::now() - awake);
        if (needsDraw()) draw();
    }

private:
    std::string createWindow() {
        Uint32 flags = SDL_WINDOW_RESIZABLE;
#ifdef __EMSCRIPTEN__
        // The page sizes the canvas; its pixels are the screen's, not the page's.
        flags |= SDL_WINDOW_ALLOW_HIGHDPI;
#endif
        if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                   SDL_WINDOWPOS_UNDEFINED, std::max(1, options_.width),
                                   std::max(1, options_.height), flags);
        if (!window_) return std::string("cannot open a window: ") + SDL_GetError();
        return {};
    }

    engine::TimeMs clock() const {
        return clockBase_ + static_cast<engine::TimeMs>(SDL_GetTicks64() - startTicks_);
    }

    bool needsDraw() const {
        if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) return false;
        return dirty_ || stage_.revision() != drawnRevision_;
    }

    void draw() {
        std::uint64_t revision = stage_.revision();
        auto start = FrameTrace::Clock::now();
        bool complete = renderer_->draw(stage_);
        // Batched copies are carried out at the present; traced, they count as drawing.
        if (trace_) SDL_RenderFlush(sdl_);
        auto drawn = FrameTrace::Clock::now();
        present();
        if (trace_) {
            const RenderStats& r = renderer_->stats();
            trace_->frame(
                drawn - start, FrameTrace::Clock::now() - drawn,
                {stage_.activity(), scheduler_.tweensStarted(), r.rasterised, r.textsRendered},
                stage_.started() ? stage_.root().currentLabel() : std::string());
        }
        drawnRevision_ = revision;
        dirty_ = !complete;
        if (!presented_) {
            presented_ = true;
            if (options_.firstFrameExit) {
                double ms = std::chrono::duration<double, std::milli>(
                                std::chrono::steady_clock::now() - kProcessStart)
                                .count();
                std::printf("first frame %.1f ms (%s)\n", ms, rendererName().c_str());
                std::fflush(stdout);
            }
            if (options_.afterFirstFrame) options_.afterFirstFrame();
        }
    }

    // The window lost what it showed, or shows it at another size: all of it is drawn again.
    void repaint() {
        dirty_ = true;
        if (renderer_) renderer_->invalidate();
    }

    // The software renderer draws into the window's own pixels, which stay between frames:
    // only the places the renderer repainted are sent to the screen, and nothing when none
    // changed (an 800 x 480 window sent whole costs about a millisecond under X).
    void present() {
#ifndef __EMSCRIPTEN__
        const std::vector<PixelRect>& places = renderer_->repainted();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(sdl_, &w, &h);
        bool whole = places.size() == 1 && places[0].w >= w && places[0].h >= h;
        if (software_ && presented_ && !whole) {
            SDL_RenderFlush(sdl_);
            if (places.empty()) return;
            sent_.clear();
            for (const PixelRect& p : places) sent_.push_back({p.x, p.y, p.w, p.h});
            if (SDL_UpdateWindowSurfaceRects(window_, sent_.data(),
                                             static_cast<int>(sent_.size())) == 0)
                return;
        }
#endif
        SDL_RenderPresent(sdl_);
    }

    // Window points (the mouse's) and touch points (0 to 1 across the window) on the stage,
    // through the stage's place in the window: stretched over it or between bars.
    engine::Point toStage(int x, int y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        return stage_.toStage(x, y, std::max(1, w), std::max(1, h));
    }
    // A fingertip, some 44 of the window's points (a page's CSS pixels), in stage units over
    // the stage's height as it shows.
    double fingertipOnStage() const {
        constexpr double kFingertip = 44;
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        engine::Rect place = stage_.placeOn(std::max(1, w), std::max(1, h));
        return place.h > 0 ? kFingertip * stage_.height() / place.h : 0;
    }
    engine::Point touchToStage(double x, double y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        return stage_.toStage(x * std::max(1, w), y * std::max(1, h), std::max(1, w),
                              std::max(1, h));
    }

    void handle(const SDL_Event& ev) {
        switch (ev.type) {
            case SDL_QUIT:
                app_.exiting();
                running_ = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND:
                app_.setActive(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                app_.setActive(true);
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_EXPOSED:
                        repaint();
                        break;
#ifdef __EMSCRIPTEN__
                    // The page tells the app when it goes to the background and back (hidden,
                    // or held upright: web/page.js); focus moves within a visible page too (the
                    // address bar, another frame), which is no change at all.
                    case SDL_WINDOWEVENT_SHOWN:
                        repaint();
                        break;
#else
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED:
                        app_.setActive(false);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED:
                        app_.setActive(true);
                        repaint();
                        break;
#endif
                    default:
                        break;
                }
                break;
            case SDL_RENDER_DEVICE_RESET:
                renderer_->clearCache();
                dirty_ = true;
                break;
            case SDL_KEYDOWN:
                if (ev.key.repeat) break;
                if (ev.key.keysym.sym == SDLK_F11) {
                    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                    repaint();
                } else {
                    stage_.keyDown(keyName(ev.key.keysym));
                }
                break;
            case SDL_KEYUP:
                if (!ev.key.repeat) stage_.keyUp(keyName(ev.key.keysym));
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                if (mouseAsTouch_ && finger_) break;
                {
                    engine::Point p = toStage(ev.motion.x, ev.motion.y);
                    stage_.pointerMove(p.x, p.y);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                    break;
                if (mouseAsTouch_) break;  // the same press comes again as a touch
                {
                    engine::Point p = toStage(ev.button.x, ev.button.y);
                    if (ev.type == SDL_MOUSEBUTTONDOWN) stage_.setDragLift(0);
                    if (ev.type == SDL_MOUSEBUTTONDOWN)
                        stage_.pointerDown(p.x, p.y);
                    else
                        stage_.pointerUp(p.x, p.y);
                }
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                if (ev.tfinger.touchId == SDL_MOUSE_TOUCHID && !mouseAsTouch_) break;
                // Two fingers held together are a gesture of their own (the hot-spot reveal).
                if (ev.type == SDL_FINGERDOWN && fingersDown_.insert(ev.tfinger.fingerId).second &&
                    fingersDown_.size() == 2)
                    stage_.keyDown("TwoFingers");
                if (ev.type == SDL_FINGERUP && fingersDown_.erase(ev.tfinger.fingerId) &&
                    fingersDown_.size() == 1)
                    stage_.keyUp("TwoFingers");
                // The game has one pointer: the first finger down is it until it lifts.
                if (ev.type == SDL_FINGERDOWN) {
                    if (finger_) break;
                    finger_ = ev.tfinger.fingerId;
                } else if (!finger_ || *finger_ != ev.tfinger.fingerId) {
                    break;
                }
                engine::Point at = touchToStage(ev.tfinger.x, ev.tfinger.y);
                double x = at.x, y = at.y;
                if (ev.type == SDL_FINGERDOWN) stage_.setDragLift(fingertipOnStage());
                if (ev.type == SDL_FINGERDOWN) {
                    stage_.pointerDown(x, y);
                } else if (ev.type == SDL_FINGERMOTION) {
                    stage_.pointerMove(x, y);
                } else {
                    finger_.reset();
                    stage_.pointerUp(x, y);
                }
                break;
            }
            default:
                break;
        }
    }

    void updateCursor() {
        // While a picture under the pointer is being shaped, the cursor stays as it is; it is
        // asked again on the next turn (a frame or two later).
        std::optional<bool> known = stage_.handCursorIfKnown();
        cursorUnsure_ = !known;
        bool hand = known.value_or(handShown_);
        if (hand != handShown_ && hand_ && arrow_) {
            SDL_SetCursor(hand ? hand_ : arrow_);
            handShown_ = hand;
        }
        bool hidden = stage_.systemPointerHidden();
        if (hidden != pointerHidden_) {
            SDL_ShowCursor(hidden ? SDL_DISABLE : SDL_ENABLE);
            pointerHidden_ = hidden;
        }
    }

    engine::Stage& stage_;
    engine::Scheduler& scheduler_;
    SdlApplication& app_;
    MainQueue& queue_;
    const WindowOptions& options_;

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* sdl_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<FrameTrace> trace_;
    SDL_Cursor* hand_ = nullptr;
    SDL_Cursor* arrow_ = nullptr;
    bool handShown_ = false;
    bool pointerHidden_ = false;
    bool mouseAsTouch_ = false;
    std::optional<SDL_FingerID> finger_;
    std::set<SDL_FingerID> fingersDown_;

    Uint64 startTicks_ = 0;
    engine::TimeMs clockBase_ = 0;
    std::uint64_t drawnRevision_ = 0;
    bool dirty_ = true;
    bool presented_ = false;
    bool software_ = false;       // draws into the window's own pixels
    bool cursorUnsure_ = false;   // a picture under the pointer was still being shaped
    std::vector<SDL_Rect> sent_;  // the places of a present, kept for their room
    bool running_ = true;
};

}  // namespace

void SdlApplication::onActivate(std::function<void()> handler) {
    activate_.push_back(std::move(handler));
}
void SdlApplication::onDeactivate(std::function<void()> handler) {
    deactivate_.push_back(std::move(handler));
}
void SdlApplication::onInvoke(std::function<void()> handler) {
    invoke_.push_back(std::move(handler));
}
void SdlApplication::onExiting(std::function<void()> handler) {
    exiting_.push_back(std::move(handler));
}

void SdlApplication::keepAwake(bool awake) {
    awake_ = awake;
    // Without a video subsystem these do nothing; the window applies the wish when it opens.
    if (awake)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

std::string SdlApplication::architecture() const {
    return processorArchitecture();
}

void SdlApplication::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    run(active ? activate_ : deactivate_);
}

void SdlApplication::invoke() {
    run(invoke_);
}
void SdlApplication::exiting() {
    run(exiting_);
}

void wakeWindow() {
    if (!gLoopRunning) return;
    SDL_Event ev{};
    ev.type = SDL_USEREVENT;
    SDL_PushEvent(&ev);
}

int runWindow(engine::Stage& stage, engine::Scheduler& scheduler, SdlApplication& app,
              MainQueue& queue, const WindowOptions& options) {
    std::ifstream script;
    if (!options.scriptFile.empty()) {
        script.open(options.scriptFile);
        if (!script) {
            std::fprintf(stderr, "sixrooms: cannot read the script %s\n",
                         options.scriptFile.c_str());
            return 1;
        }
    }
#ifdef __EMSCRIPTEN__
    // The page's loop runs for the life of the page, and so must the window.
    static Window* page = new Window(stage, scheduler, app, queue, options);
    Window& window = *page;
#else
    Window window(stage, scheduler, app, queue, options);
#endif
    if (std::string error = window.open(); !error.empty()) {
        std::fprintf(stderr, "sixrooms: %s\n", error.c_str());
        return 1;
    }
    app.invoke();
#ifdef __EMSCRIPTEN__
    // The browser owns the loop: one turn per animation frame, never waiting inside it. This
    // call does not come back; what its callers made stays where it is for the loop. A page
    // cannot close itself: when the game quits, the loop stops and the page says so.
    emscripten_set_main_loop(
        [] {
            page->turn(SDL_GetTicks64());
            if (!page->running()) {
                emscripten_cancel_main_loop();
                EM_ASM(if (Module.sixroomsQuit) Module.sixroomsQuit(););
            }
        },
        0, 1);
    return 0;
#else
    window.turn(SDL_GetTicks64());
    if (options.firstFrameExit) {
        while (!window.firstFrameShown() && window.running()) window.turn(SDL_GetTicks64() + 100);
        return 0;
    }
    if (options.scriptFile.empty()) {
        window.runForever();
        return 0;
    }
    engine::ScriptHost host;
    host.stage = &stage;
    host.fields = options.fields;
    host.advance = [&window](engine::TimeMs ms) {
        if (window.running()) window.runFor(ms);
    };
    host.screenshot = [&stage](const std::string& file) { return saveScreenshot(stage, file); };
    host.out = &std::cout;
    host.ended = [&window] { return !window.running(); };
    engine::ScriptRunner runner(host);
    return runner.run(script, std::cerr, options.scriptFile);
#endif
}

}  // namespace frontend
