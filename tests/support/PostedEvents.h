#pragma once

#include "support/LocalHttpServer.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace test {

// The names of the analytics events a test server received on `path`, in the order they came.
inline std::vector<std::string> PostedEventNames(const LocalHttpServer& server, const std::string& path) {
    std::vector<std::string> names;
    for (const auto& r : server.Requests(path)) {
        nlohmann::json batch = nlohmann::json::parse(r.body);
        for (const auto& e : batch["events"])
            names.push_back(e["name"]);
    }
    return names;
}

} // namespace test
