#pragma once

#include "support/LocalHttpServer.h"

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace test {

// The names of the analytics events a test server received on `path`, in the order they came. Like a
// collector, it keeps the first copy of an event id: a send that timed out after it arrived comes again.
inline std::vector<std::string> PostedEventNames(const LocalHttpServer& server, const std::string& path) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& r : server.Requests(path)) {
        nlohmann::json batch = nlohmann::json::parse(r.body);
        for (const auto& e : batch["events"])
            if (!e.contains("id") || seen.insert(e["id"].get<std::string>()).second) names.push_back(e["name"]);
    }
    return names;
}

// Every event id on `path`, copies included.
inline std::vector<std::string> PostedEventIds(const LocalHttpServer& server, const std::string& path) {
    std::vector<std::string> ids;
    for (const auto& r : server.Requests(path)) {
        nlohmann::json batch = nlohmann::json::parse(r.body);
        for (const auto& e : batch["events"])
            ids.push_back(e.value("id", ""));
    }
    return ids;
}

} // namespace test
