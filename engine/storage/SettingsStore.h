#pragma once
// The settings store: typed values (bool, 32-bit int, float) by exact ASCII key,
// durable on disk. Backed by SQLite in WAL mode with synchronous=NORMAL: every set*
// call commits its own transaction before returning, so the value survives the process
// being killed right after; flush() checkpoints the WAL so it also survives power loss.
//
// A key never written reads as the caller's default (false / 0 / 0.0 unless given).
// A store file that cannot be opened or read as ours is moved aside to
// "<file>.corrupt-<n>" (never deleted) with one log line, and a fresh store is started.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace eng {

class SettingsStore {
public:
    using Value = std::variant<bool, int32_t, float>;
    struct Entry {
        std::string key;
        Value value;
    };

    // Opens (creating if needed) "<dir>/settings.db". Returns null only when the
    // directory cannot be created or written; the reason is in `error`.
    static std::unique_ptr<SettingsStore> open(const std::string& dir, std::string* error = nullptr);
    // An in-memory store (tests that do not care about durability).
    static std::unique_ptr<SettingsStore> openInMemory();

    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;
    int32_t getIntegerForKey(const std::string& key, int32_t defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f) const;
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int32_t value);
    void setFloatForKey(const std::string& key, float value);
    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void flush();

    // Every key with its typed value, sorted by key (for dumps and tests).
    std::vector<Entry> entries() const;
    const std::string& path() const { return m_path; }

private:
    struct Impl;
    explicit SettingsStore(std::unique_ptr<Impl> impl, std::string path);
    std::unique_ptr<Impl> m_impl;
    std::string m_path;
};

// The store the running game uses (set by the launcher or a test; not owned here).
// Game code reaches it as UserDefault::getInstance().
class UserDefault {
public:
    static SettingsStore* getInstance();
    static void setInstance(SettingsStore* store);
};

} // namespace eng
