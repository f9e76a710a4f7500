/*
 * Wires the game into the engine and gathers the texts that need translating. install() fills two
 * registries: one maps art class names to factories that make a behaviour for a clip, the other
 * holds named fields and commands for scripts. The lambdas stored there run after install() has
 * returned, so they capture copies or pointers into the game's tables and look up the running game
 * through context() or MyVar::saveStore at the moment of the call. gameTexts() works apart from
 * this, appending entries from several sources to one list.
 */
#include "game/game.hpp"

#include "game/context/context.hpp"
#include "game/context/platform.hpp"
#include "game/context/sound.hpp"
#include "game/effects/snow_effect.hpp"
#include "game/graph/hints.hpp"
#include "game/graph/road_maps.hpp"
#include "game/input/keyboard.hpp"
#include "game/inventory/bar.hpp"
#include "game/inventory/catalogue.hpp"
#include "game/objects/locks.hpp"
#include "game/objects/puzzles.hpp"
#include "game/objects/reveal_clips.hpp"
#include "game/objects/spot_clips.hpp"
#include "game/rooms/controller.hpp"
#include "game/rooms/room_table.hpp"
#include "game/services/adverts.hpp"
#include "game/services/exit_dialog.hpp"
#include "game/services/language.hpp"
#include "game/services/rating.hpp"
#include "game/services/walkthrough.hpp"
#include "game/shell/ads.hpp"
#include "game/shell/screens.hpp"
#include "game/state/my_var.hpp"
#include "game/state/outside_names.hpp"
#include "game/state/player_names.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace game {

void install(engine::BehaviourRegistry& registry, engine::FieldRegistry& fields,
             const engine::Platform& p) {
    setPlatform(p);
    installTools(graphTools());
    loadSoundSetting();
    // A game is compared by its flags and counters and the main clip's fields: what a recorded
    // game's `expect hash` holds.
    fields.setStatePrefixes({"MyVar.", "Ads."});
    // The string is the art's class name and need not match the C++ type: FlyingCopy serves
    // "Called" and InspectionPanel serves "Panel". Renaming a class in the art therefore needs the
    // same change here, while renaming a C++ type does not.
    registry.bind<Ads>("Ads");
    registry.bind<Intro>("Intro");
    registry.bind<PauseOverlay>("PauseOverlay");
    registry.bind<FadeClip>("FadeClip");
    registry.bind<InventoryBar>("InventoryBar");
    registry.bind<FlyingCopy>("Called");
    registry.bind<InspectionPanel>("Panel");
    registry.bind<RoomWrapper>("RoomWrapper");
    registry.bind<SnowEffect>("SnowEffect");
    registry.bind<AdBreak>("AdBreak");
    registry.bind<BreakAnimation>("BreakAnimation");
    registry.bind<VideoBreakAnimation>("VideoBreakAnimation");
    registry.bind<WatchDialog>("WatchDialog");
    registry.bind<MoreGamesLink>("MoreGamesLink");
    registry.bind<PolicyLink>("PolicyLink");
    registry.bind<ExitDialog>("morebg_7copy2_7");
    registry.bind<QuitControl>("Symbol224_207");
    for (const RoomSpec& spec : roomSpecs()) {
        // The factory keeps this pointer and uses it whenever a clip is made, long after the loop
        // has ended. The table behind roomSpecs() must therefore outlive the registry and never
        // move its rows. The spot, reveal and lock loops below rely on the same rule.
        const RoomSpec* s = &spec;
        registry.bind(spec.controllerClass,
                      [s](engine::Clip& c) { return std::make_unique<RoomController>(c, *s); });
    }
    for (const SpotLook& look : spotLooks()) {
        const SpotLook* l = &look;
        registry.bind(look.spotClass,
                      [l](engine::Clip& c) { return std::make_unique<SpotClip>(c, *l); });
    }
    for (const RevealRow& row : revealRows()) {
        const RevealRow* r = &row;
        registry.bind(row.cls,
                      [r](engine::Clip& c) { return std::make_unique<RevealClip>(c, *r); });
    }
    registry.bind<ExitDoor>("ExitDoor");
    registry.bind<ExitDoorBox>("ExitDoorBox");
    registry.bind<PointerAgain>("PointerAgain");
    registry.bind<FixedPart>("FixedPart");
    registry.bind<RoundPieces>("RoundPieces");
    registry.bind<RoundHolder>("RoundHolder");
    registry.bind<CylinderBox>("CylinderBox");
    registry.bind<KeyCover>("KeyCover");
    registry.bind<CylinderLid>("CylinderLid");
    for (const LockRow& row : lockRows()) {
        const LockRow* r = &row;
        registry.bind(row.cls, [r](engine::Clip& c) { return std::make_unique<CodeLock>(c, *r); });
    }
    // Nothing is captured here: screwdriverBox() is called again for each clip made, so no pointer
    // has to be kept as in the loops above.
    registry.bind(screwdriverBox().cls,
                  [](engine::Clip& c) { return std::make_unique<ToolBox>(c, screwdriverBox()); });
    MyVar::registerFields(fields);
    // `give ID`: the item arrives as a pick-up would, so that one rule can be tried alone.
    fields.addCommand("give", [](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 1) return "usage: give ID";
        char* end = nullptr;
        const long id = std::strtol(args[0].c_str(), &end, 10);
        // The whole argument must be a number: "12x" stops at the x and gives no row. An empty
        // argument does pass this test, as id 0, and is refused by the range check below.
        const ItemRow* row = end && *end == '\0' ? itemById(static_cast<int>(id)) : nullptr;
        // The range is tested on the long, not on the int passed to itemById. With a 64-bit long,
        // 4294967297 would usually narrow to 1 and find item 1, but it is still refused here.
        if (!row || id < 1 || id > kItemCount)
            return "not an item id (1 to " + std::to_string(kItemCount) + "): " + args[0];
        Bar* bar = context().bar;
        if (!bar) return "no game is running";
        // Only the bar is searched, not the taken flag, so an item that was picked up and has
        // since left the bar can be given again. The test comes before anything is written, so a
        // refusal changes neither flag nor bar.
        if (std::find(bar->items.begin(), bar->items.end(), row->id) != bar->items.end())
            return "item " + args[0] + " is already in the bar";
        // row->taken is used as an index only for items that have a flag; the others just go into
        // the bar.
        if (row->hasFlag()) MyVar::state[row->taken] = true;
        bar->takeIntoBar(row->id);
        return {};
    });
    // What the save record holds, for scripts that check what a run wrote.
    for (const OutsideName& name : outsideNames()) {
        // Both bits are required: a name that has just one of them gets no Store field.
        if (!(name.uses & kStoreField) || !(name.uses & kRecorded)) continue;
        std::string k = name.outside;
        // The key is captured by copy because the loop's variable is gone when a script reads the
        // field. The store is looked up on each read, so the field can be registered before a
        // store exists. A missing store and a missing key both read as an empty value.
        fields.add("Store." + k, [k]() -> engine::Value {
            if (!MyVar::saveStore) return {};
            auto v = MyVar::saveStore->read(k);
            return v ? *v : engine::Value();
        });
    }
    fields.add(
        std::string("Store.") + outsideName(GameField::storedKeyCount), []() -> engine::Value {
            // Without a store the count is empty rather than 0, so a script can tell "no store"
            // from a store that holds nothing.
            return MyVar::saveStore ? engine::Value(static_cast<double>(MyVar::saveStore->size()))
                                    : engine::Value();
        });
    // Whether the game in play can still be finished (the solver asked from where it stands).
    fields.add("Game.endReachable", []() -> engine::Value {
        // The answer is worked out anew on every read from the player's state at that moment, and
        // is empty while no game is running.
        const engine::Behaviour* main = context().main;
        if (!main) return {};
        return engine::Value(endReachable(main->stage().library(), playerState()));
    });
    // `language CODE`: the player's language switched as the pause screen's switch does.
    fields.addCommand("language", [](const std::vector<std::string>& args) -> std::string {
        if (args.size() != 1) return "usage: language CODE";
        const engine::Behaviour* main = context().main;
        if (!main) return "no game is running";
        if (!useLanguage(main->stage().library(), args[0], true))
            return "no catalogue for the language " + args[0];
        return {};
    });
    fields.add("Game.language", []() -> engine::Value { return engine::Value(currentLanguage()); });
    Ads::registerFields(fields);
    registerKeyboardFields(fields);
}

namespace {

// The art's text fields, each where it stands, with what a translator needs to know of it.
void listArtTexts(const engine::Library& art, std::vector<engine::TextEntry>& out) {
    for (const auto& [name, cls] : art.classes())
        for (const engine::Layer& layer : cls->layers)
            for (const engine::Keyframe& key : layer.keys)
                for (const engine::Placement& p : key.items) {
                    // A text field without a context is left out of the list. Duplicates are not
                    // removed here: a field placed again in a later keyframe gives a further
                    // entry.
                    if (p.kind != engine::Placement::Kind::Text || p.textContext.empty()) continue;
                    const engine::TextStyle& st = p.textStyle;
                    char box[160];
                    // %g drops trailing zeros, so a field 200 wide, 24.5 high and of size 18 reads
                    // "200 x 24.5 px at 18 px". snprintf keeps within the buffer, so a very long
                    // class name cuts the sentence off at 159 characters.
                    std::snprintf(box, sizeof box,
                                  "Shown by %s from frame %d: a field of %g x %g px at %g px, %s.",
                                  name.c_str(), key.frame, st.width, st.height, st.size,
                                  st.shrink ? "on one line, drawn smaller when too wide"
                                            : "wrapped at spaces");
                    std::string comment = box;
                    // The art's own note, when there is one, follows on a new line after the
                    // generated sentence.
                    if (!p.textNote.empty()) comment += "\n" + p.textNote;
                    out.push_back({p.textContext, p.source, comment});
                }
}

}  // namespace

std::vector<engine::TextEntry> gameTexts(const engine::Library& art) {
    std::vector<engine::TextEntry> out;
    listArtTexts(art, out);
    listNameTexts(out);
    graph::listHintTexts(out);
    const engine::RatingService::Prompt& r = settings().rating;
    // The first string of each pair does double duty: it forms the entry's context through
    // promptContext() and names the setting in the translator's comment. The second is a pointer,
    // so the text is copied only when an entry is made.
    const std::pair<const char*, const std::string*> prompt[] = {{"title", &r.title},
                                                                 {"message", &r.message},
                                                                 {"rateButton", &r.rateButton},
                                                                 {"laterButton", &r.laterButton},
                                                                 {"neverButton", &r.neverButton}};
    // A prompt text left empty in the settings gives no entry.
    for (const auto& [field, english] : prompt)
        if (!english->empty())
            out.push_back(
                {engine::promptContext(field), *english,
                 "The rating prompt (settings.json, rating): its " + std::string(field) + "."});
    return out;
}

}  // namespace game
