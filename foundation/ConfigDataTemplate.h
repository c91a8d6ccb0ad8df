#pragma once
// A keyed table of configuration rows, built on first use and rebuilt by the first lookup after
// the current language name changed, so a language change reaches every table without a restart.
//
// Row types derive from ConfigDataTemplate<Row> and provide
//     static void InitData();          // beginRebuild(), then insertRow() for every row
//     const std::string& rowKey() const;
// All state is static, one set per row type. The table owns its rows; a row handed out by Tem or
// Lis stays valid until the next rebuild of its table, so callers that keep one longer copy it.
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ConfigLanguageSetting.h"

template <class T>
class ConfigDataTemplate {
public:
    // The row of that key, or null. Looking up an absent key does not change the table.
    static T* Tem(const std::string& key) {
        T::InitData();
        auto it = mapdata.find(key);
        return it == mapdata.end() ? nullptr : it->second.get();
    }

    // The rows of a group, in ascending key (byte) order: "Common" and "Common:" both take
    // "Common:button" but nothing of a group whose name merely begins with "Common". The empty
    // group takes nothing. The result is a shared buffer that the next call overwrites.
    static const std::vector<T*>& Lis(const std::string& group) {
        T::InitData();
        arr.clear();
        if (group.empty()) return arr;
        // A key is in the group when the key followed by ":" begins with the group followed by ":".
        const std::string name = group.back() == ':' ? group.substr(0, group.size() - 1) : group;
        for (auto it = mapdata.lower_bound(name);
             it != mapdata.end() && it->first.compare(0, name.size(), name) == 0; ++it) {
            const std::string& key = it->first;
            if (key.size() == name.size() || key[name.size()] == ':') arr.push_back(it->second.get());
        }
        return arr;
    }

    // Every row, in ascending key order (the table is brought up to date first).
    static std::vector<const T*> allRows() {
        T::InitData();
        std::vector<const T*> rows;
        for (const auto& [key, row] : mapdata) rows.push_back(row.get());
        return rows;
    }

    // Number of rows as built (without bringing the table up to date).
    static std::size_t rowCount() { return mapdata.size(); }
    // The language the rows were built for, empty before the first build.
    static const std::string& loadedLanguage() { return lastLoadLanguage; }

protected:
    // For InitData: true when the rows must be (re)built for the current language, in which case
    // every row is already deleted and *language holds the language name to build for.
    static bool beginRebuild(std::string* language = nullptr) {
        const std::string& name = ConfigLanguageSetting::instance()->getCurLanguageName();
        if (isInstance && name == lastLoadLanguage) return false;
        arr.clear();
        mapdata.clear();
        lastLoadLanguage = name;
        isInstance = true;
        if (language) *language = name;
        return true;
    }

    // Inserts a row under its key; when the key is already present the first row stays.
    static void insertRow(std::unique_ptr<T> row) {
        const std::string key = row->rowKey();
        mapdata.emplace(key, std::move(row));
    }

private:
    inline static std::map<std::string, std::unique_ptr<T>> mapdata;
    inline static std::vector<T*> arr;
    inline static std::string lastLoadLanguage;
    inline static bool isInstance = false;
};
