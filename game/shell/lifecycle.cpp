// Saving and continuing, the app's trips to the background and back, quitting, and the watch
// on the network that freezes a game without a connection.
#include "engine/stage.hpp"
#include "game/graph/consistency.hpp"
#include "game/services.hpp"
#include "game/shell/ads.hpp"
#include "game/state/my_var.hpp"
#include "game/state/save_record.hpp"

#include <cstdio>

namespace game {

using engine::PointerEvent;

namespace {

constexpr engine::TimeMs kPopupDelay = 2000;
constexpr engine::TimeMs kContinueDelay = 200;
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
    if (read.continuable()) read.mended = graph::mendRecord(read.game);
    return read;
}

}  // namespace

SavedGame Ads::settledGame() const {
    SavedGame g;
    g.timeCnt = timeCnt;
    g.lastFrame = MyVar::lastFrame;
    g.min = min;
    g.sec = sec;
    g.timerunss = timerunss;
    g.score = score;
    g.array = array;
    g.state = MyVar::state;
    // The game between two player actions: a piece being dragged is back in the hand, an
    // outcome decided is done (the item used up is out of the bar, the holder whose third piece
    // went in is complete), a close-up still fading in is not open yet.
    graph::mendRecord(g);
    return g;
}

bool Ads::writeRecordNow() {
    if (!once || !MyVar::saveStore) return false;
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

void Ads::saveFun() {
    writeRecordNow();
}

void Ads::loadFun() {
    if (MyVar::saveStore) {
        // The title has already named what it could not use and what it mended; a restore
        // says nothing more.
        const SavedGame g = readMended(*MyVar::saveStore).game;
        timeCnt = g.timeCnt;
        MyVar::lastFrame = g.lastFrame;
        min = g.min;
        sec = g.sec;
        timerunss = g.timerunss;
        score = g.score;
        array = g.array;
        // The service and screen flags are not in the record: they come back false.
        MyVar::state = g.state;
    }
    once = false;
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
    wire("loadbtn", PointerEvent::Click, "loadbtn_fun", &Ads::loadbtn_fun, true);
}

void Ads::loadbtn_fun() {
    gametimeStart = true;
    // One countdown at a time, even if the control is clicked twice within the delay.
    startCountdown();
    showAdBottomCenter();
    loadFun();
    after(kContinueDelay, [this] {
        // The play control may have been pressed meanwhile: that game is a new one.
        if (clip().currentLabel() != "playpage") return;
        // A game left while the exit door opened was won: its end screen, with its score.
        if (MyVar::brassKeyOnExitDoor) {
            allremovedfuns();
            clip().gotoAndStop(kEndScreen);
            return;
        }
        clip().gotoAndStop(MyVar::lastFrame);
    });
}

// ---- the network watch

void Ads::isConnectionOn() {
    if (engine::Network* net = platform().network) {
        auto list = net->interfaces();
        if (!list.empty()) {
            hasWifi = false;
            for (const auto& i : list) hasWifi = hasWifi || i.active;
        }
    }
    const bool inGame = once || MyVar::gameEntered;
    if (hasWifi) {
        if (auto* p = hud("popUp")) p->setVisible(false);
        if (inGame && MyVar::networkLost) {
            MyVar::networkLost = false;
            if (gametimeStart) banner_new();
        }
        return;
    }
    if (!inGame) return;
    MyVar::networkLost = true;
    // Every loss starts its own delay; each shows the popup only if the loss still holds.
    after(kPopupDelay, [this] {
        if (!MyVar::networkLost) return;
        if (platform().sound) platform().sound->stopAll();
        destroyAd();
        if (auto* p = hud("popUp")) p->setVisible(true);
    });
}

// ---- the lifecycle

void Ads::installLifecycle() {
    if (auto* popup = hud("popUp")) {
        if (auto* ok = popup->child("okBtn")) {
            ok->setButtonMode(true);
            ok->addHandler(PointerEvent::Click, "okBtnFun",
                           [this](const engine::PointerInfo&) { okBtnFun(); });
        }
    }
    engine::Application* app = platform().app;
    if (!app) return;
    app->onActivate(guarded([this] { onResume(); }));
    // A desktop window that is closed ends the app without a trip to the background: save as
    // the exit dialog's quit does, or every flag since the last pick-up would be lost.
    app->onExiting(guarded([this] { nExitFun(); }));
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
    if (auto* adBreak = hud("nMc"); adBreak && adBreak->currentLabel() == "adv" && adStatus) {
        adStatus = false;
        if (auto* ins = adBreak->clip("ins")) ins->play();
    }
    timedeactive = false;
    banner_new();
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
            adStatus = true;
            ins->stop();
        }
    }
    if (gametimeStart) timedeactive = true;
    if (once) saveFun();
}

void Ads::nExitFun() {
    saveFun();
    if (platform().app) platform().app->quit();
}

void Ads::okBtnFun() {
    if (platform().app) platform().app->quit();
}

}  // namespace game
