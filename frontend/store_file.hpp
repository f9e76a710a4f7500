#pragma once
// The save record as one JSON file in the user's data folder. A flush replaces the file
// atomically, so a crash or power cut leaves either the old record or the new one.
//
// What the store does with what it finds there, so that nothing a player saved is lost:
// - A file that is not a record (not JSON, not a regular file, too big) is moved aside as
//   quorblind.json.corrupt-YYYYMMDD-HHMMSS (UTC), with -02, -03, ... for more in the same second;
//   the names sort as the copies were made. The last five are kept (a copy under the single name
//   quorblind.json.corrupt, from older builds, is the oldest of them); a folder that stood in
//   the record's place is set aside too but never removed.
// - A record it cannot read (no permission, an I/O error, a loop of links), one it may not
//   replace (read-only: no write bit, a read-only file system, another user's) and one it could
//   not move aside are left exactly as they are: the game plays without saving, says so once on
//   stderr, and flush and clear leave the disk alone (flush returns false). A read-only record
//   that reads is still played from; the player made it read-only, so it stays as it is and the
//   game never makes it writable.
// - A rewrite keeps the record's permissions (a new record is 0600).
// - A record that is a link stays one: the new record is written beside the file the link
//   names and renamed over it; clearing removes that file and keeps the link. A record moved
//   aside is moved as the link, never what it names.
// - The temporary file of a flush that was killed is removed when the store opens the folder.
#include "engine/platform.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace frontend {

class FileStore : public engine::Store {
public:
    // The record in SDL's preference folder for the game (which follows XDG_DATA_HOME).
    FileStore();
    // The record in the given folder, created on the first flush if it does not exist.
    explicit FileStore(std::filesystem::path folder);
    // Another record of that name in the folder (the player's settings beside the save
    // record); none when the folder is empty. `what` names it in messages.
    FileStore(std::filesystem::path folder, const std::string& name, std::string what);
    // The player's settings beside the save record in `folder`.
    static constexpr const char* kSettingsName = "settings";
    static constexpr const char* kSettingsWhat = "the player's settings";

    // Whether a flush waits for the disk (the file and its folder synced) before it returns;
    // without it a flush still replaces the file whole, which a killed program cannot cut in
    // two, but a power cut may lose the latest one. On by default.
    void syncEachWrite(bool synced) { synced_ = synced; }

    std::optional<engine::Value> read(const std::string& key) const override;
    // A value with nothing in it removes the key. A number that JSON cannot hold (infinite, not
    // a number) is refused with a line on stderr, so that the file always reads back.
    void set(const std::string& key, const engine::Value& value) override;
    bool flush() override;
    void clear() override;
    std::size_t size() const override;

    // Where the record lives; empty when no data folder could be found.
    const std::filesystem::path& path() const { return path_; }
    const std::filesystem::path& folder() const { return folder_; }

    static constexpr const char* kRecordName = "quorblind";
    static constexpr std::size_t kCopiesKept = 5;

    // The copies of unreadable records set aside beside `record`, oldest first.
    static std::vector<std::filesystem::path> setAsideCopies(const std::filesystem::path& record);

    // The record's text as a flush writes it, and back: parseRecord returns what is wrong with
    // the text (empty when it is a record) and fills `out` only when it is one.
    using Values = std::map<std::string, engine::Value>;
    static std::string recordText(const Values& values);
    static std::string parseRecord(const std::string& text, Values& out);

private:
    void load();
    void setAside(const std::string& problem);
    void stopSaving(const std::string& why);

    std::filesystem::path folder_;
    std::filesystem::path path_;
    Values values_;
    std::string what_ = "the save record";
    // False once the store has said on stderr why it writes nothing.
    bool saves_ = true;
    bool synced_ = true;
};

}  // namespace frontend
