#include "game/lifecycle/lifecycle.hpp"

#include "engine/stage.hpp"
#include "game/clock/clock.hpp"
#include "game/context/context.hpp"
#include "game/context/platform.hpp"
#include "game/context/tools.hpp"
#include "game/context/wobble.hpp"
#include "game/inventory/bar.hpp"
#include "game/services/adverts.hpp"
#include "game/state/my_var.hpp"
#include "game/state/numbers.hpp"
#include "game/state/save_record.hpp"

#include <cstdio>

namespace game {

using engine::PointerEvent;

namespace {

// The ad break's animation can be held only on these frames; before and after them it is
// starting or ending by itself.
constexpr int kFirstHeldFrame = 2;
constexpr int kLastHeldFrame = 88;

engine::Behaviour& main() {
    return *context().main;
}
Clock& clock() {
    return *context().clock;
}
Bar& bar() {
    return *context().bar;
}
Adverts& adverts() {
    return *context().adverts;
}

}  // namespace

// ---- the record

RecordRead readMended(const engine::Store& store) {
    RecordRead read = readRecord(store);
    if (read.continuable()) read.mended = mendRecord(read.game);
    return read;
}

SavedGame Lifecycle::settledGame() const {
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

bool Lifecycle::writeRecordNow() {
    if (!hudArmed || !MyVar::saveStore) return false;
    // Once the player has seen the end screen, the game is over and nothing is kept. Left
    // before that (the door still swinging, or the end screen reached while the app was away),
    // the game is written won: its continue shows the end screen.
    if (main().clip().currentLabel() == kEndScreen && !away) endSeen = true;
    if (endSeen) {
        if (MyVar::saveStore->size() != 0) MyVar::saveStore->clear();
        return true;
    }
    writeRecord(*MyVar::saveStore, settledGame());
    return MyVar::saveStore->flush();
}

void Lifecycle::saveGame() {
    writeRecordNow();
}

void Lifecycle::loadGame() {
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

// ---- the network watch

void Lifecycle::checkNetwork() {
    if (engine::Network* net = platform().network) {
        auto list = net->interfaces();
        if (!list.empty()) {
            online = false;
            for (const auto& i : list) online = online || i.active;
        }
    }
    const bool inGame = hudArmed || MyVar::gameEntered;
    if (online) {
        if (auto* p = context().hud("popUp")) p->setVisible(false);
        if (inGame && MyVar::networkLost) {
            MyVar::networkLost = false;
            if (clock().inPlay) adverts().showBannerIfAllowed();
        }
        return;
    }
    if (!inGame) return;
    MyVar::networkLost = true;
    // Every loss starts its own delay; each shows the popup only if the loss still holds.
    main().after(kPopupDelay, [] {
        if (!MyVar::networkLost) return;
        if (platform().sound) platform().sound->stopAll();
        adverts().removeBanner();
        if (auto* p = context().hud("popUp")) p->setVisible(true);
    });
}

// ---- the lifecycle

void Lifecycle::install() {
    if (auto* popup = context().hud("popUp")) {
        if (auto* ok = popup->child("okBtn")) {
            ok->setButtonMode(true);
            ok->addHandler(PointerEvent::Click, "quitFromPopup",
                           [this](const engine::PointerInfo&) { quitFromPopup(); });
        }
    }
    engine::Application* app = platform().app;
    if (!app) return;
    app->onActivate(main().guarded([this] { onResume(); }));
    // A desktop window that is closed ends the app without a trip to the background: save as
    // the exit dialog's quit does, or every flag since the last pick-up would be lost.
    app->onExiting(main().guarded([this] { saveOnExit(); }));
    if (app->architecture() != "ARM") return;
    app->onActivate(main().guarded([this] { handleActivate(); }));
    app->onDeactivate(main().guarded([this] { handleDeactivate(); }));
    // The app starts in front: that is its first activation.
    handleActivate();
}

void Lifecycle::onResume() {
    away = false;
    // The end screen reached in the background is seen now.
    if (main().clip().currentLabel() == kEndScreen && !endSeen) writeRecordNow();
    if (auto* adBreak = context().hud("nMc");
        adBreak && adBreak->currentLabel() == "adv" && breakHeldAway) {
        breakHeldAway = false;
        if (auto* ins = adBreak->clip("ins")) ins->play();
    }
    clock().heldAway = false;
    adverts().showBannerIfAllowed();
}

void Lifecycle::handleActivate() {
    if (platform().app) platform().app->keepAwake(true);
}

void Lifecycle::handleDeactivate() {
    away = true;
    settleWobbles();
    if (platform().sound) platform().sound->stopAll();
    if (auto* adBreak = context().hud("nMc"); adBreak && adBreak->currentLabel() == "adv") {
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

void Lifecycle::saveOnExit() {
    settleWobbles();
    saveGame();
    if (platform().app) platform().app->quit();
}

void Lifecycle::quitFromPopup() {
    if (platform().app) platform().app->quit();
}

}  // namespace game
