#pragma once
// `--check-saves`: the proof that a game can be left at any moment. A script is played headless
// (the solver's road through the whole game unless another is given); at every moment where
// something happened, the game is left in each way a player or the system can leave it, and a
// fresh program continues from what is then on disk: its invariants must hold, its record must
// need no mending, and the solver must still find the end from the continued game.
#include "engine/library.hpp"

#include <iosfwd>
#include <memory>
#include <string>

namespace app {

struct CheckSavesOptions {
    std::string script;  // empty: the solver's road
    unsigned jobs = 0;   // leavings tried at once; 0: one per core
};

// Returns 0 when every moment passes, 1 after printing each failing one with a script that
// reproduces it from the title (or when the script itself fails).
int checkSaves(const std::shared_ptr<engine::Library>& library, const CheckSavesOptions& options,
               std::ostream& out);

}  // namespace app
