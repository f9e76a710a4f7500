#pragma once
// The game's fixed numbers, each named once: how many items there are, how many the bar shows,
// and the delays the game waits on its virtual clock. Tables, the tools and the tests read them
// from here.
#include "engine/scheduler.hpp"

namespace game {

// Items are numbered 1 to kItemCount: the bar's clips md1 .. md51 and the flying copy's frames.
inline constexpr int kItemCount = 51;

// The bar's window shows one page of slots; an arrow slides the sheet by one page.
inline constexpr int kBarPageSize = 5;
inline constexpr double kBarPageHeight = 347;

// Both clocks tick once a second: the play clock (and its score) and the ad break's countdown.
inline constexpr engine::TimeMs kClockTick = 1000;
inline constexpr int kScorePerSecond = 7;
// Counted seconds between two ad breaks; a new game's countdown, and a record's without one.
inline constexpr int kBreakEvery = 600;

// A room or close-up change: the screen goes black, the new view shows this much later.
inline constexpr engine::TimeMs kFadeDelay = 200;
// Continue: the saved room shows this much after the press, behind the same fade.
inline constexpr engine::TimeMs kContinueDelay = 200;
// A solved code lock starts opening this much after its last wheel turned.
inline constexpr engine::TimeMs kLockOpenDelay = 200;
// The exit door starts opening this much after the key turned in its box.
inline constexpr engine::TimeMs kDoorOpenDelay = 300;
// The drop guard: after a use, a second release is ignored this long, so that one release never
// applies two rules. An item that stays in the bar (it serves several targets) keeps it longer,
// until its animation has taken over.
inline constexpr engine::TimeMs kDropGuard = 100;
inline constexpr engine::TimeMs kMultiUseDropGuard = 300;
// The holder shows itself complete this long after its third round piece went in.
inline constexpr engine::TimeMs kHolderCompleteDelay = 100;
// The no-connection popup shows only if the network is still lost this long after it went.
inline constexpr engine::TimeMs kPopupDelay = 2000;
// Nothing outside the game (a page in the browser, the store's rating page) opens again within
// this long of the last one: a burst of taps opens one page, not a window per tap.
inline constexpr engine::TimeMs kOutsideOpenGap = 1000;
// A control that leads outside the game first says so in a caption; the page opens this much
// later, the caption still up.
inline constexpr engine::TimeMs kOutsidePageDelay = 700;
// A tap that changes nothing shakes the thing tapped this long, this far each way (stage px).
inline constexpr engine::TimeMs kWobbleTime = 300;
inline constexpr double kWobbleReach = 4;
// The last level of a hint marks its thing (or the arrow towards its room) this long once play
// goes on, pulsing this many times.
inline constexpr engine::TimeMs kHintMarkShown = 4000;
inline constexpr int kHintMarkPulses = 5;
// A player who has made no progress (no item taken or used, no puzzle moved on) for this many
// counted seconds of play is offered a hint, once a game: the pause control, behind which the
// hint is, pulses gently. Seconds the clock holds (paused, away, a dialog) do not count.
inline constexpr int kHintOfferAfter = 180;
// The start-up screen stands this long before the title (a press skips it).
inline constexpr engine::TimeMs kIntroHold = 5000;

}  // namespace game
