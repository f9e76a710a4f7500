#include "game/shell/ads.hpp"

#include "engine/stage.hpp"
#include "game/context/context.hpp"
#include "game/context/platform.hpp"
#include "game/context/sound.hpp"
#include "game/context/wobble.hpp"
#include "game/input/hotspots.hpp"
#include "game/input/keyboard.hpp"
#include "game/services/exit_dialog.hpp"
#include "game/services/language.hpp"
#include "game/shell/screen_shape.hpp"
#include "game/shell/screens.hpp"
#include "game/state/my_var.hpp"
#include "game/state/outside_names.hpp"
#include "game/state/save_record.hpp"

#include <type_traits>

namespace game {

namespace {
Ads* g_current = nullptr;
}  // namespace

using engine::PointerEvent;

Ads::Ads(engine::Clip& c)
    : Behaviour(c),
      clock_(std::make_unique<Clock>()),
      bar_(std::make_unique<Bar>()),
      uses_(std::make_unique<Uses>()),
      lifecycle_(std::make_unique<Lifecycle>()),
      adverts_(std::make_unique<Adverts>()),
      walkthrough_(std::make_unique<Walkthrough>()),
      rating_(std::make_unique<Rating>()),
      keyboard_(std::make_unique<KeyboardPlay>()) {
    g_current = this;
    Context& game = context();
    game.main = this;
    game.clock = clock_.get();
    game.bar = bar_.get();
    game.uses = uses_.get();
    game.drop = [this] { uses_->tryDrop(); };
    game.lifecycle = lifecycle_.get();
    game.writeRecord = [this] { return lifecycle_->writeRecordNow(); };
    game.adverts = adverts_.get();
    game.walkthrough = walkthrough_.get();
    game.rating = rating_.get();
    game.keyboard = keyboard_.get();
    game.saveAndQuit = [this] { lifecycle_->saveOnExit(); };
    game.disarmPlay = [this] { disarmPlay(); };
    game.showHint = [] { PauseOverlay::showHint(); };
    clock_->offerHint = [this](bool on) { nudgeHint(on); };
    frame(1, [this] {
        // Escape (on a keyboard, or `key escape` in a script) shows or hides the exit dialog.
        stage().addKeyHandler("exitKey", [](const std::string& key) {
            if (isEscape(key)) exitKey();
        });
        installHotspotReveal(stage());
        installKeyboardPlay(stage());
        loadShapeSetting(stage());
        chooseLanguage(stage().library());
        // The network watch: the popup stays hidden until a game has been entered.
        if (auto* p = hud("popUp")) p->setVisible(false);
        lifecycle().checkNetwork();
        if (platform().network)
            platform().network->onChange(guarded([this] { lifecycle().checkNetwork(); }));
        clip().stop();
        clock().inPlay = clock().gameOver = clock().paused = clock().heldAway =
            lifecycle().hudArmed = false;
        adverts().breakCountdown = 0;
        lifecycle().install();
    });
    frame(2, [this] {
        wire("rateBtn", PointerEvent::Press, "openRatingPage",
             [this] { rating().openRatingPage(); });
        wire("play_btn", PointerEvent::Press, "startNewGame", &Ads::startNewGame, true);
        offerContinue();
        stage().foresee(clip(), "instrcutionpage");  // made while the title is read
    });
    frame(3, [this] {
        wire("rateBtn", PointerEvent::Press, "openRatingPage",
             [this] { rating().openRatingPage(); });
        wire("next_btns", PointerEvent::Press, "leaveInstructions", &Ads::leaveInstructions, true);
        stage().foresee(clip(), "main");  // made while the instructions are read
    });
    frame(4, [this] {
        if (auto* w = hud("watch_vid")) w->setVisible(false);
        wire(
            "walk_btn", PointerEvent::Click, "offerWalkthrough", [this] { walkthrough().offer(); },
            true);
        wire("rateBtn", PointerEvent::Press, "openRatingPage",
             [this] { rating().openRatingPage(); });
        bar().inspecting = false;
        roomFrame(4);
    });
    for (int f = 5; f <= 9; ++f)
        frame(f, [this, f] {
            // A continued game may enter any room first: the rating control it shows is new.
            wire("rateBtn", PointerEvent::Press, "openRatingPage",
                 [this] { rating().openRatingPage(); });
            roomFrame(f);
        });
    frame(10, [this] {
        auto& r = clip();
        r.stop();
        wire("rateBtn", PointerEvent::Press, "openRatingPage",
             [this] { rating().openRatingPage(); });
        clock().inPlay = false;
        clock().gameOver = true;
        // A finished game is not offered again: it would return to its last room with the exit
        // used and no way to finish. Nothing is saved from here on (writeRecordNow).
        if (lifecycle().hudArmed)
            lifecycle().writeRecordNow();
        else if (MyVar::saveStore)
            MyVar::saveStore->clear();
        stage().setSystemPointerHidden(false);
        adverts().removeBanner();
        if (auto* t = r.text("total_txt")) t->setText(std::to_string(clock().score));
        play(Cue::End);
        wire("again_btn", PointerEvent::Press, "playAgain", &Ads::playAgain, true);
    });
    adverts_->init();
    rating_->init();
    walkthrough_->init();
}

Ads::~Ads() {
    if (g_current == this) g_current = nullptr;
    if (Context& game = context(); game.main == this) {
        game.main = nullptr;
        game.clock = nullptr;
        game.bar = nullptr;
        game.uses = nullptr;
        game.drop = nullptr;
        game.lifecycle = nullptr;
        game.writeRecord = nullptr;
        game.adverts = nullptr;
        game.walkthrough = nullptr;
        game.rating = nullptr;
        game.keyboard = nullptr;
        game.saveAndQuit = nullptr;
        game.disarmPlay = nullptr;
        game.showHint = nullptr;
    }
}

Ads* Ads::current() {
    return g_current;
}

void Ads::wire(const std::string& child, engine::PointerEvent ev, const std::string& key,
               void (Ads::*fn)(), bool hand) {
    wire(child, ev, key, std::function<void()>([this, fn] { (this->*fn)(); }), hand);
}

void Ads::wire(const std::string& child, engine::PointerEvent ev, const std::string& key,
               std::function<void()> fn, bool hand) {
    auto* c = clip().child(child);
    if (!c) return;
    if (hand) c->setButtonMode(true);
    c->addHandler(ev, key, [fn](const engine::PointerInfo&) { fn(); });
}

engine::Clip* Ads::hud(const std::string& name) const {
    return clip().clip(name);
}

void Ads::startNewGame() {
    if (MyVar::saveStore) MyVar::saveStore->clear();
    roomsNamed_.clear();
    writeRoomsNamed();
    // Continue may have been clicked in the 200 ms before its room shows: what it restored and
    // started is undone, so that this game starts from the start values like any new one.
    if (clock().inPlay) {
        adverts().stopCountdown();
        adverts().removeBanner();
        clock().inPlay = false;
    }
    MyVar::reset();
    MyVar::lastFrame = 0;
    resetGameFields();
    adverts().breakCountdown = 0;
    clip().gotoAndStop("instrcutionpage");
}

void Ads::leaveInstructions() {
    clock().inPlay = true;
    MyVar::gameEntered = true;
    adverts().startBreakCountdown();
    adverts().showSmartBanner();
    clip().gotoAndStop("main");
}

void Ads::disarmPlay() {
    settleWobbles();
    clock().stop();
    adverts().stopCountdown();
    clock().gameOver = true;
    auto& r = clip();
    if (auto* b = r.child("Right_btn")) b->removeHandler(PointerEvent::Press, "goRight");
    if (auto* b = r.child("Left_btn")) b->removeHandler(PointerEvent::Press, "goLeft");
    if (auto* b = r.child("Up_btn")) b->removeHandler(PointerEvent::Press, "goUp");
    if (auto* b = r.child("pause_btn")) b->removeHandler(PointerEvent::Press, "togglePause");
    for (int id = 1; id <= bar().itemCount; ++id) {
        if (auto* md = bar().itemClip(id)) {
            md->setButtonMode(false);
            md->removeHandler(PointerEvent::Press, "pressBarItem");
        }
    }
    stage().removeReleaseHandler(kDropOnRelease);
}

void Ads::playAgain() {
    clock().inPlay = false;
    clock().gameOver = false;
    adverts().stopCountdown();
    adverts().removeBanner();
    if (MyVar::saveStore) MyVar::saveStore->clear();
    MyVar::reset();
    resetGameFields();
    clip().gotoAndStop("playpage");
}

void Ads::resetGameFields() {
    bar().items.clear();
    bar().holdingItem = false;
    clock().playSeconds = 0;
    clock().score = 0;
    lifecycle().hudArmed = false;
    uses().dropGuard = false;
    lifecycle().endSeen = false;
    bar().pressedItem = 0;
    bar().itemCount = kItemCount;
    clock().clockMinutes = "0";
    clock().clockSeconds = "0";
}

void Ads::offerContinue() {
    auto* load = clip().child("loadbtn");
    if (!load) return;
    load->setVisible(false);
    if (!MyVar::saveStore || MyVar::saveStore->size() == 0) return;
    const RecordRead read = readMended(*MyVar::saveStore);
    if (std::string line = problemLine(read); !line.empty())
        std::fprintf(stderr, "%s\n", line.c_str());
    if (!read.continuable()) return;
    load->setVisible(true);
    wire("loadbtn", PointerEvent::Click, "continueGame", &Ads::continueGame, true);
}

void Ads::continueGame() {
    clock().inPlay = true;
    // One countdown at a time, even if the control is clicked twice within the delay.
    adverts().startCountdown();
    adverts().showAdBottomCenter();
    lifecycle().loadGame();
    readRoomsNamed();
    after(kContinueDelay, [this] {
        // The play control may have been pressed meanwhile: that game is a new one.
        if (clip().currentLabel() != "playpage") return;
        // A game left while the exit door opened was won: its end screen, with its score.
        if (MyVar::brassKeyOnExitDoor) {
            disarmPlay();
            clip().gotoAndStop(kEndScreen);
            return;
        }
        clip().gotoAndStop(MyVar::lastFrame);
    });
}

namespace {

template <class T>
engine::Value toValue(const T& v) {
    return engine::Value(v);
}

template <class T>
void fromValue(T& field, const engine::Value& v) {
    // The branch is picked at compile time from the field's type. The field's present value is
    // passed as the fallback, so a value of an unsuitable kind is meant to leave it unchanged.
    if constexpr (std::is_same_v<T, bool>)
        field = v.asBool(field);
    else if constexpr (std::is_same_v<T, int>)
        field = v.asInt(field);
    else if constexpr (std::is_same_v<T, double>)
        field = v.asNumber(field);
    else
        field = v.asText(field);
}

// Where a field of the main clip's table lives: in one of the game's subsystems, through the
// game context. Null while there is no game.
template <class Part, class T>
auto of(Part* Context::*part, T Part::*member) {
    return [part, member]() -> T* {
        Part* p = context().*part;
        return p ? &(p->*member) : nullptr;
    };
}

}  // namespace

// The table of the main clip's script fields: each outside name `Ads.<name>` (designers'
// scripts and recorded games use them, so they never change) and the code's field it reads.
void Ads::registerFields(engine::FieldRegistry& fields) {
    auto add = [&](GameField f, auto where) {
        const std::string name = outsideName(f);
        fields.add(
            "Ads." + name,
            [where]() -> engine::Value {
                auto* field = where();
                return field ? toValue(*field) : engine::Value();
            },
            // A saved field takes only what the record would read back.
            [where, name](const engine::Value& v) {
                if (!recordRefusal(name, v).empty()) return;
                if (auto* field = where()) fromValue(*field, v);
            });
    };
    add(GameField::clockInPlay, of(&Context::clock, &Clock::inPlay));
    add(GameField::gameOver, of(&Context::clock, &Clock::gameOver));
    add(GameField::clockPaused, of(&Context::clock, &Clock::paused));
    add(GameField::clockHeldAway, of(&Context::clock, &Clock::heldAway));
    add(GameField::hudArmed, of(&Context::lifecycle, &Lifecycle::hudArmed));
    add(GameField::breakCountdown, of(&Context::adverts, &Adverts::breakCountdown));
    add(GameField::playSeconds, of(&Context::clock, &Clock::playSeconds));
    add(GameField::clockMinutes, of(&Context::clock, &Clock::clockMinutes));
    add(GameField::clockSeconds, of(&Context::clock, &Clock::clockSeconds));
    add(GameField::score, of(&Context::clock, &Clock::score));
    add(GameField::barItemCount, of(&Context::bar, &Bar::itemCount));
    add(GameField::holdingItem, of(&Context::bar, &Bar::holdingItem));
    add(GameField::dropGuard, of(&Context::uses, &Uses::dropGuard));
    add(GameField::inspecting, of(&Context::bar, &Bar::inspecting));
    add(GameField::pressedItem, of(&Context::bar, &Bar::pressedItem));
    add(GameField::online, of(&Context::lifecycle, &Lifecycle::online));
    add(GameField::breakHeldAway, of(&Context::lifecycle, &Lifecycle::breakHeldAway));
    // The screen on show; setting it sends the main clip there, to jump to a screen worth
    // checking (the end screen, say) without playing up to it.
    fields.add(
        std::string("Ads.") + outsideName(GameField::screenOnShow),
        []() -> engine::Value {
            const engine::Behaviour* main = context().main;
            return main ? engine::Value(main->clip().currentLabel()) : engine::Value();
        },
        [](const engine::Value& v) {
            engine::Behaviour* main = context().main;
            if (main && v.isText() && main->clip().frameOfLabel(v.asText()) != 0)
                main->clip().gotoAndStop(v.asText());
        });
    add(GameField::smartBannerAsked, of(&Context::adverts, &Adverts::smartBannerAsked));
    add(GameField::standardBannerUp, of(&Context::adverts, &Adverts::standardBannerUp));
    add(GameField::lastVideoZone, of(&Context::walkthrough, &Walkthrough::lastVideoZone));
    fields.add(
        std::string("Ads.") + outsideName(GameField::barItems),
        []() -> engine::Value {
            const Bar* bar = context().bar;
            if (!bar) return {};
            return engine::Value::List(bar->items.begin(), bar->items.end());
        },
        [](const engine::Value& v) {
            Bar* bar = context().bar;
            if (!bar || !v.isList()) return;
            std::vector<int> ids;
            for (double d : v.asList()) {
                auto id = engine::wholeNumber<int>(d);
                if (!id) return;  // not an item id: the bar keeps what it holds
                ids.push_back(*id);
            }
            bar->items = std::move(ids);
        });
    fields.add(std::string("Ads.") + outsideName(GameField::inputLocked), []() -> engine::Value {
        return context().main ? engine::Value(context().inputLocked()) : engine::Value();
    });
}

}  // namespace game
