/*
 * Arms a child so that one click turns it into a held item. The taken flag links the two halves:
 * the offer reads it to decide whether to hide the child, and the click handler sets it before the
 * bar receives the item.
 */
#include "game/inventory/offer.hpp"

#include "game/context/context.hpp"
#include "game/inventory/bar.hpp"
#include "game/inventory/catalogue.hpp"

namespace game {

bool offerItem(engine::Clip& holder, const std::string& child, int id,
               std::function<void()> beforeFlight) {
    auto* c = holder.child(child);
    const ItemRow* row = itemById(id);
    if (!c || !row) return false;
    // Items 9 and 47 have no flag, so they never count as taken here and are offered each time
    // this is called.
    const bool isTaken = row->hasFlag() && MyVar::state[row->taken];
    if (isTaken) {
        c->setVisible(false);
        return false;
    }
    c->setButtonMode(true);
    const std::string key = takeItemKey(child);
    // The handler finds its child again by name: the holder owns it and may have rebuilt it.
    engine::Clip* h = &holder;
    // The strings and the callback are captured by value because the handler outlives this call;
    // the holder is a plain pointer and must outlive the handler.
    c->addHandler(engine::PointerEvent::Click, key,
                  [h, child, id, key, beforeFlight](const engine::PointerInfo&) {
                      auto* ch = h->child(child);
                      const ItemRow* r = itemById(id);
                      // The flag goes first because takeIntoBar writes the record at once, and
                      // that record must hold both the flag and the item.
                      if (r && r->hasFlag()) MyVar::state[r->taken] = true;
                      if (ch) {
                          ch->setButtonMode(false);
                          ch->setVisible(false);
                          ch->removeHandler(engine::PointerEvent::Click, key);
                      }
                      if (beforeFlight) beforeFlight();
                      if (Bar* bar = context().bar) bar->takeIntoBar(id);
                  });
    return true;
}

}  // namespace game
