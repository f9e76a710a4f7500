#pragma once
// The save record as one JSON file in the user's data folder. A flush replaces the file
// atomically, so a crash or power cut leaves either the old record or the new one.
#include "engine/platform.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace frontend {

class FileStore : public engine::Store {
public:
    // The record in SDL's preference folder for the game (which follows XDG_DATA_HOME).
    FileStore();
    // The record in the given folder, created on the first flush if it does not exist.
    explicit FileStore(std::filesystem::path folder);
    // Another record of that name in the folder (the settings beside the save record); none
    // when the folder is empty.
    FileStore(std::filesystem::path folder, const std::string& name);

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

    // The record's text as a flush writes it, and back: parseRecord returns what is wrong with
    // the text (empty when it is a record) and fills `out` only when it is one.
    using Values = std::map<std::string, engine::Value>;
    static std::string recordText(const Values& values);
    static std::string parseRecord(const std::string& text, Values& out);

private:
    void load();

    std::filesystem::path folder_;
    std::filesystem::path path_;
    Values values_;
};

}  // namespace frontend
