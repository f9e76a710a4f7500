#pragma once
// The walkthrough offer: the hint control asks whether to watch a video advert first; after it
// (or without one) the walkthrough page opens in the browser.
#include "engine/behaviour.hpp"
#include "engine/platform.hpp"

#include <optional>
#include <string>

namespace game {

class Walkthrough {
public:
    std::string videoAppId, videoZone, configuredVideoApp, configuredVideoZone, lastVideoZone;
    std::optional<engine::VideoAdNetwork::Advert> videoAdvert;

    void init();
    // The hint control: the offer's dialog opens over a frozen game.
    void offer();
    // The dialog's answer (the flags its buttons set).
    void answer();
    // "Just a hint": the offer closes and the pause screen tells the next hint.
    void justHint();
    void handleVideoEvent(const engine::VideoAdNetwork::Event& event);

private:
    void closeOffer();
    // An answer to the offer's request that came after the offer had gone (declined): it is
    // dropped. Takes the wait for an answer away either way.
    bool lateAnswer();
    bool videoAsked_ = false;     // watch has asked for the video advert of the open offer
    bool answerAwaited_ = false;  // and the network has not answered yet
};

// The offer's dialog `watch_vid`: watch (`vid_Btn`), just a hint (`justHint_Btn`) or decline
// (`vidNo_Btn`).
class WatchDialog : public engine::Behaviour {
public:
    explicit WatchDialog(engine::Clip& clip);
    void answerYes();
    void answerHint();
    void answerNo();
};

}  // namespace game
