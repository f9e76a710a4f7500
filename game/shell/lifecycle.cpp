// Saving and continuing, the app's trips to the background and back, quitting, and the watch
// on the network that freezes a game without a connection.
#include "engine/stage.hpp"
#include "game/context/platform.hpp"
#include "game/shell/ads.hpp"
#include "game/shell/tools.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"
#include "game/state/save_record.hpp"

#include <cstdio>

namespace game {

using engine::PointerEvent;

namespace {

constexpr const char* kEndScreen = "finalpages";
// The ad break's animation can be held only on these frames; before and after them it is
// starting or ending by itself.
constexpr int kFirstHeldFrame = 2;
constexpr int kLastHeldFrame = 88;

}  // namespace

// ---- the record

namespace {

// The record as the title and the continue read it: key by key, then the keys against each
// other.
RecordRead readMended(const engine::Store& store) {
    RecordRead read = readRecord(store);
    if (read.continuable()) read.mended = mendRecord(read.game);
    return read;
}

}  // namespace

SavedGame Ads::settledGame() const {
    SavedGame g;
    g.breakCountdown = adverts().breakCountdown;
    g.lastFrame = MyVar::lastFrame;
    g.clockMinutes = clock().clockMinutes;
    g.clockSeconds = clock().clockSeconds;
    g.playSeconds = clock().playSeconds;
    g.score = clock().score;
    g.barItems = bar().items;
    g.state = MyVar::state;
    // The game between two player actions: a piece being dragged is back in the hand, an
    // outcome decided is done (the item used up is out of the bar, the holder whose third piece
    // went in is complete), a close-up still fading in is not open yet.
    mendRecord(g);
    return g;
}

bool Ads::writeRecordNow() {
    if (!hudArmed || !MyVar::saveStore) return false;
    // Once the player has seen the end screen, the game is over and nothing is kept. Left
    // before that (the door still swinging, or the end screen reached while the app was away),
    // the game is written won: its continue shows the end screen.
    if (clip().currentLabel() == kEndScreen && !away) endSeen = true;
    if (endSeen) {
        if (MyVar::saveStore->size() != 0) MyVar::saveStore->clear();
        return true;
    }
    writeRecord(*MyVar::saveStore, settledGame());
    return MyVar::saveStore->flush();
}

void Ads::saveGame() {
    writeRecordNow();
}

void Ads::loadGame() {
    if (MyVar::saveStore) {
        // The title has already named what it could not use and what it mended; a restore
        // says nothing more.
        const SavedGame g = readMended(*MyVar::saveStore).game;
        adverts().breakCountdown = g.breakCountdown;
        MyVar::lastFrame = g.lastFrame;
        clock().clockMinutes = g.clockMinutes;
        clock().clockSeconds = g.clockSeconds;
        clock().playSeconds = g.playSeconds;
        clock().score = g.score;
        bar().items = g.barItems;
        // The service and screen flags are not in the record: they come back false.
        MyVar::state = g.state;
    }
    hudArmed = false;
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
    wire("loadbtn", PointerEvent::Click, "loadbtn_fun", &Ads::continueGame, true);
}

void Ads::continueGame() {
    clock().inPlay = true;
    // One countdown at a time, even if the control is clicked twice within the delay.
    adverts().startCountdown();
    adverts().showAdBottomCenter();
    loadGame();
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

// ---- the network watch

void Ads::checkNetwork() {
    if (engine::Network* net = platform().network) {
        auto list = net->interfaces();
        if (!list.empty()) {
            online = false;
            for (const auto& i : list) online = online || i.active;
        }
    }
    const bool inGame = hudArmed || MyVar::gameEntered;
    if (online) {
        if (auto* p = hud("popUp")) p->setVisible(false);
        if (inGame && MyVar::networkLost) {
            MyVar::networkLost = false;
            if (clock().inPlay) adverts().showBannerIfAllowed();
        }
        return;
    }
    if (!inGame) return;
    MyVar::networkLost = true;
    // Every loss starts its own delay; each shows the popup only if the loss still holds.
    after(kPopupDelay, [this] {
        if (!MyVar::networkLost) return;
        if (platform().sound) platform().sound->stopAll();
        adverts().removeBanner();
        if (auto* p = hud("popUp")) p->setVisible(true);
    });
}

// ---- the lifecycle

void Ads::installLifecycle() {
    if (auto* popup = hud("popUp")) {
        if (auto* ok = popup->child("okBtn")) {
            ok->setButtonMode(true);
            ok->addHandler(PointerEvent::Click, "okBtnFun",
                           [this](const engine::PointerInfo&) { quitFromPopup(); });
        }
    }
    engine::Application* app = platform().app;
    if (!app) return;
    app->onActivate(guarded([this] { onResume(); }));
    // A desktop window that is closed ends the app without a trip to the background: save as
    // the exit dialog's quit does, or every flag since the last pick-up would be lost.
    app->onExiting(guarded([this] { saveOnExit(); }));
    if (app->architecture() != "ARM") return;
    app->onActivate(guarded([this] { handleActivate(); }));
    app->onDeactivate(guarded([this] { handleDeactivate(); }));
    // The app starts in front: that is its first activation.
    handleActivate();
}

void Ads::onResume() {
    away = false;
    // The end screen reached in the background is seen now.
    if (clip().currentLabel() == kEndScreen && !endSeen) writeRecordNow();
    if (auto* adBreak = hud("nMc"); adBreak && adBreak->currentLabel() == "adv" && breakHeldAway) {
        breakHeldAway = false;
        if (auto* ins = adBreak->clip("ins")) ins->play();
    }
    clock().heldAway = false;
    adverts().showBannerIfAllowed();
}

void Ads::handleActivate() {
    if (platform().app) platform().app->keepAwake(true);
}

void Ads::handleDeactivate() {
    away = true;
    if (platform().sound) platform().sound->stopAll();
    if (auto* adBreak = hud("nMc"); adBreak && adBreak->currentLabel() == "adv") {
        auto* ins = adBreak->clip("ins");
        if (ins && ins->currentFrame() >= kFirstHeldFrame &&
            ins->currentFrame() <= kLastHeldFrame) {
            breakHeldAway = true;
            ins->stop();
        }
    }
    if (clock().inPlay) clock().heldAway = true;
    if (hudArmed) saveGame();
}

void Ads::saveOnExit() {
    saveGame();
    if (platform().app) platform().app->quit();
}

void Ads::quitFromPopup() {
    if (platform().app) platform().app->quit();
}

}  // namespace game
