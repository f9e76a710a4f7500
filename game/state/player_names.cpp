/*
 * Keeps the English names in a map under string keys and the captions in a constant array, and
 * passes both through tr for the player's language. nameIn puts the grammatical case behind the
 * key, and listNameTexts builds its entries with the same keys and the same "|" suffix, so a
 * change to the key format has to be made in both. The map is built on first use and never changed
 * afterwards, which keeps the pointers from playerName good for the rest of the run.
 */
#include "game/state/player_names.hpp"

#include "game/state/texts.hpp"

#include <map>

namespace game {

namespace {

// Every name the player reads, in one table: rooms by what is seen in them, spots, items and
// the objects of close-ups and the inspection panel.
const std::map<std::string, const char*>& names() {
    // The shape of a key matters beyond the lookup: nameComment reads the kind before the first
    // space, and takes a spot's room from the middle, so "spot f3 4" relies on the row "room f3".
    // A key entered twice raises no error; the map simply keeps one of the two rows.
    static const std::map<std::string, const char*> table = {
        {"room main", "the room with the exit door"},
        {"room f1", "the room with the tall clock"},
        {"room f2", "the room with the workbench"},
        {"room f3", "the room with the well"},
        {"room f4", "the room with the hearth"},
        {"room f5", "the room with the locker"},

        {"spot main 1", "the toolbox on the table"},
        {"spot main 2", "the exit door"},
        {"spot main 3", "the board on the wall"},
        {"spot main 4", "the crate on the floor"},
        {"spot main 5", "the niche in the wall"},
        {"spot main 6", "the cupboard"},
        {"spot f1 1", "the sewing box on the table"},
        {"spot f1 2", "the tall clock"},
        {"spot f1 3", "the chained trunk"},
        {"spot f1 4", "the roll-top desk"},
        {"spot f1 5", "the painting"},
        {"spot f1 6", "the safe on the wall"},
        {"spot f2 1", "the barrel"},
        {"spot f2 2", "the crate on the shelf"},
        {"spot f2 3", "the hole under the bench"},
        {"spot f2 4", "the poster on the wall"},
        {"spot f2 5", "the lamp on the shelf"},
        {"spot f2 6", "the log on the stump"},
        {"spot f3 1", "the well"},
        {"spot f3 2", "the basin on the wall"},
        {"spot f3 3", "the covered niche"},
        {"spot f3 4", "the grate in the floor"},
        {"spot f3 5", "the loose brick"},
        {"spot f3 6", "the plastered wall"},
        {"spot f3 7", "the corded box"},
        {"spot f3 8", "the heap of earth"},
        {"spot f3 9", "the bolt in the wall"},
        {"spot f3 10", "the chest"},
        {"spot f4 1", "the hearth"},
        {"spot f4 2", "the garlic string"},
        {"spot f4 3", "the jar of beans"},
        {"spot f4 4", "the hanging braid"},
        {"spot f4 5", "the wheel safe"},
        {"spot f5 1", "the crate with the lid"},
        {"spot f5 2", "the hanging crate"},
        {"spot f5 3", "the rolled chart"},
        {"spot f5 4", "the locker"},

        {"item 1", "the small hammer"},
        {"item 2", "the glass of water"},
        {"item 3", "the screwdriver"},
        {"item 4", "the axe"},
        {"item 5", "the shovel"},
        {"item 6", "the scissors"},
        {"item 7", "the mask"},
        {"item 8", "the pliers"},
        {"item 9", "a round piece"},
        {"item 10", "the iron rod"},
        {"item 11", "the chisel"},
        {"item 12", "the star plate"},
        {"item 13", "the bucket"},
        {"item 14", "the stone"},
        {"item 15", "the adjustable spanner"},
        {"item 16", "the nail"},
        {"item 17", "the plank"},
        {"item 18", "the crank handle"},
        {"item 19", "the brass key"},
        {"item 20", "the saw blade"},
        {"item 21", "the horseshoe magnet"},
        {"item 22", "the broken stick"},
        {"item 23", "the folded cloth"},
        {"item 24", "the short cylinder"},
        {"item 25", "the small key"},
        {"item 26", "the file"},
        {"item 27", "the matches"},
        {"item 28", "the wrench"},
        {"item 29", "the tall cylinder"},
        {"item 30", "the torch"},
        {"item 31", "the sword"},
        {"item 32", "the crowbar"},
        {"item 33", "the spoon"},
        {"item 34", "the knife"},
        {"item 35", "the iron"},
        {"item 36", "the stick"},
        {"item 37", "the carved doll"},
        {"item 38", "the spanner"},
        {"item 39", "the double axe"},
        {"item 40", "the rag on a stick"},
        {"item 41", "the coil of rope"},
        {"item 42", "the mug"},
        {"item 43", "the jug"},
        {"item 44", "the bar magnet"},
        {"item 45", "the sledgehammer"},
        {"item 46", "the hooked stick"},
        {"item 47", "the round holder"},
        {"item 48", "the tube"},

        // What the inspection panel shows, the holder's hollows, and the parts of a room view.
        {"object DollView", "the carved doll"},
        {"object BrokenStickView", "the broken stick"},
        {"object SmallHammerView", "the small hammer"},
        {"object MagnetView", "the horseshoe magnet"},
        {"object RoundHolder", "the round holder"},
        {"object SpannerView", "the adjustable spanner"},
        {"object StickView", "the stick"},
        {"object FirstHollow", "the first hollow of the holder"},
        {"object SecondHollow", "the second hollow of the holder"},
        {"object ThirdHollow", "the third hollow of the holder"},
        {"object Symbol53_300", "the rope"},
        {"object CylinderLid", "the hatch in the wall"},
        {"object RoundPieces", "the round pieces"},
    };
    return table;
}

}  // namespace

const char* playerName(const std::string& key) {
    // The match is exact, case and spaces included. A miss is an ordinary answer, so callers test
    // for null before they use the name.
    auto it = names().find(key);
    return it == names().end() ? nullptr : it->second;
}

std::string nameIn(const std::string& key, const std::string& grammar) {
    const char* english = playerName(key);
    // Leaves before tr is asked, so an unknown key gives an empty text and no null pointer goes
    // further.
    if (!english) return {};
    // The nominative is the form that stands alone, so it shares the plain key. For "item 4", both
    // "" and "nominative" ask for "item 4", while "dative" asks for "item 4|dative"; "the axe" is
    // passed as the English in each case.
    const bool alone = grammar.empty() || grammar == "nominative";
    return tr(alone ? key : key + "|" + grammar, english);
}

std::string capitalised(std::string name) {
    return engine::capitalisedFirst(std::move(name));
}

namespace {

// One caption, the key it is translated under and the note for its translator. The pointers refer
// to string literals, so a row owns nothing and the table can be constexpr.
struct CaptionRow {
    Caption caption;
    const char* context;
    const char* english;
    const char* comment;
};

// Rows are found by their caption value, so their order is free and need not follow the enum. The
// context text is the key that captionText and listNameTexts share.
constexpr CaptionRow kCaptions[] = {
    {Caption::Locked, "caption locked", "Locked.",
     "A spot tapped whose close-up does not open yet."},
    {Caption::Finished, "caption finished", "Nothing more here.",
     "A spot tapped that has nothing left in it."},
    {Caption::NotHere, "caption not here", "That doesn't go there.",
     "An item dropped where it fits nothing."},
    {Caption::WontMove, "caption won't move", "It won't move.",
     "A fixed part of a close-up tapped (a door knob, a safe's wheel)."},
    {Caption::NothingOpens, "caption nothing opens", "Nothing opens from here.",
     "A link tapped whose outside page this device cannot open."},
    {Caption::OpensStore, "caption opens store", "Opening the store page outside the game.",
     "Shown a moment before the app store's page opens outside the game."},
    {Caption::OpensVideo, "caption opens video", "Opening the walkthrough video in your browser.",
     "Shown a moment before the walkthrough video opens in the browser."},
    {Caption::OpensPolicy, "caption opens policy", "Opening the privacy policy in your browser.",
     "Shown a moment before the privacy policy opens in the browser."},
};

// What a translator reads about a name, by the kind of its key.
std::string nameComment(const std::string& key) {
    // The kind is the text before the first space: "spot f3 4" gives "spot". A key without a space
    // would be taken whole.
    const std::string kind = key.substr(0, key.find(' '));
    if (kind == "room")
        return "A room, named by what is seen in it; shown alone as a caption when the player "
               "first enters it, and put into hints for {room}.";
    // The 5 skips "spot ", and the last space ends the room: in "spot f3 4" it is at index 7, so 7
    // - 5 = 2 characters give "f3". This counts on both spaces being in the key.
    if (kind == "spot") {
        // "spot f3 4": on screen in the room "room f3".
        const std::string room = key.substr(5, key.rfind(' ') - 5);
        // Null if the room has no row; the short form such as "f3" then stands in the comment,
        // since a std::string must not be built from null.
        const char* roomName = playerName("room " + room);
        return "A place in " + std::string(roomName ? roomName : room) +
               " that opens a close-up; put into hints for {spot} and {object}.";
    }
    if (kind == "item")
        return "An item the player carries in the bar; shown alone as a caption when it is "
               "dropped where it fits nothing, and put into hints for {item}.";
    // The "object" keys end here, and so would a new kind until it gets a branch of its own.
    return "A thing in a close-up or the inspection panel; put into hints for {object}.";
}

}  // namespace

std::string captionText(Caption c) {
    for (const CaptionRow& r : kCaptions)
        if (r.caption == c) return tr(r.context, r.english);
    // Reached only by a value without a row; each enumerator of Caption has one, but nothing
    // checks this at build time when another is added.
    return "";
}

// Appends to out without clearing it, so entries already collected stay. Names come in the map's
// text order, where "item 10" stands before "item 2", and the captions follow in table order.
void listNameTexts(std::vector<engine::TextEntry>& out) {
    for (const auto& [key, english] : names()) {
        // The entry under the plain key, which nameIn asks for when the name stands alone. The
        // entries by case repeat the same English, as the table holds one form per name.
        out.push_back({key, english, nameComment(key) + " Written as it stands alone."});
        for (const char* grammar : kNameCases)
            out.push_back({key + "|" + grammar, english,
                           nameComment(key) + " The same name in the " + grammar +
                               ", for a translation that asks {...|" + grammar + "}."});
    }
    // Captions get no entries by case, because captionText looks them up by their bare context.
    for (const CaptionRow& r : kCaptions) out.push_back({r.context, r.english, r.comment});
}

}  // namespace game
