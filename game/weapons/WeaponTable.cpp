/*
 * Turns a JSON balance file into a list of weapon stats and derives the shop's slider values from
 * it. Load resolves and reads the file, hands the text to Parse and keeps the result in the
 * content library, so later loads of the same path share one table. Parse is forgiving: it gives
 * up only if the document as a whole is unusable, otherwise it drops bad entries, corrects bad
 * values and lists each problem. ShopSpecifications relies on the limits Parse enforces, because
 * it divides by the fire interval and the clip size.
 */
#include "game/weapons/WeaponTable.h"

#include "engine/core/Log.h"
#include "engine/serialize/ContentFile.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

namespace game {

// Exact, case-sensitive match. The pointer leads into `weapons` and is invalid once that vector
// grows or is moved from.
const WeaponStats* WeaponTable::Find(std::string_view name) const {
    for (const WeaponStats& w : weapons)
        if (w.name == name) return &w;
    return nullptr;
}

std::vector<const WeaponStats*> WeaponTable::ShopGuns() const {
    std::vector<const WeaponStats*> out;
    for (const WeaponStats& w : weapons)
        if (w.shop) out.push_back(&w);
    return out;
}

// Works in two passes: the first finds the shop's best value for each property, the second
// expresses each gun as a share of it. The result has the order of ShopGuns, so entry i describes
// gun i.
std::vector<GunSpecification> WeaponTable::ShopSpecifications() const {
    std::vector<const WeaponStats*> guns = ShopGuns();
    auto perShot = [](const WeaponStats* w) { return static_cast<float>(w->damage * w->projectileCount); };
    // fireRate is an interval, so 0.1 seconds between shots becomes 10 shots per second, and
    // higher is better like the other values.
    auto rate = [](const WeaponStats* w) { return 1.0f / w->fireRate; };
    auto clips = [](const WeaponStats* w) {
        // The loaded clip counts too: 240 in reserve and 30 per clip make (240 + 30) / 30 = 9.
        // Dividing as floats keeps a part-filled clip.
        return static_cast<float>(w->maxAmmo + w->bulletsPerClip) / static_cast<float>(w->bulletsPerClip);
    };
    float maxDamage = 0, maxRate = 0, maxSpread = 0, maxClips = 0;
    for (const WeaponStats* w : guns) {
        maxDamage = std::max(maxDamage, perShot(w));
        maxRate = std::max(maxRate, rate(w));
        maxSpread = std::max(maxSpread, w->shotSpread * static_cast<float>(std::max(1, w->projectileCount)));
        maxClips = std::max(maxClips, clips(w));
    }
    // A slider never shows empty: the weakest gun still has some of everything.
    auto share = [](float v, float best) { return best > 0 ? std::clamp(v / best, 0.05f, 1.0f) : 0.0f; };
    std::vector<GunSpecification> out;
    for (const WeaponStats* w : guns) {
        GunSpecification s;
        s.damage = share(perShot(w), maxDamage);
        s.fireRate = share(rate(w), maxRate);
        float spread = w->shotSpread * static_cast<float>(std::max(1, w->projectileCount));
        // Less spread is better, so the share is turned round. The widest gun gets 1 - 0.9 = 0.1,
        // and one with a tenth of its spread gets 0.91. Spread is multiplied by the pellet count,
        // with at least 1 so that a count of 0 does not pass for perfect aim. If no gun spreads,
        // all get 1.
        s.accuracy = maxSpread > 0 ? std::clamp(1.0f - 0.9f * spread / maxSpread, 0.05f, 1.0f) : 1.0f;
        s.noOfClips = share(clips(w), maxClips);
        out.push_back(s);
    }
    return out;
}

namespace {

using Json = nlohmann::json;

// Reads the fields of one weapon entry and notes what is wrong with them. It holds references, so
// it must not outlive the entry, its label or the problem list.
struct Reader {
    const Json& j;
    const std::string& where;
    std::vector<std::string>& problems;

    void Problem(const std::string& field, const std::string& what) {
        problems.push_back(where + ", " + field + ": " + what);
    }
    template <class T>
    void Number(const char* field, T& out, T lo, T hi) {
        // An absent field is no problem: `out` keeps the default from WeaponStats. The check must
        // come first, as operator[] on a const object requires the key to exist.
        if (!j.contains(field)) return;
        const Json& v = j[field];
        if (!v.is_number()) {
            Problem(field, "expected a number; keeping " + std::to_string(out));
            return;
        }
        double d = v.get<double>();
        // Reported but still used: for an integer field 2.7 is noted here and cut to 2 by the cast
        // at the end.
        if constexpr (std::is_integral_v<T>)
            if (d != std::trunc(d)) Problem(field, "expected a whole number");
        // Range first, in doubles: converting a value the type cannot hold is undefined.
        if (d < static_cast<double>(lo) || d > static_cast<double>(hi)) {
            // Moves to the nearer limit; a fireRate of 0 with limits 0.02..10 becomes 0.02.
            T clamped = d < static_cast<double>(lo) ? lo : hi;
            std::ostringstream s;
            s << d << " is out of range " << lo << ".." << hi << "; using " << clamped;
            Problem(field, s.str());
            out = clamped;
            return;
        }
        out = static_cast<T>(d);
    }
    // Takes only JSON true or false. A 1 or the string "true" is reported and the default stays.
    void Flag(const char* field, bool& out) {
        if (!j.contains(field)) return;
        if (!j[field].is_boolean()) {
            Problem(field, "expected true or false");
            return;
        }
        out = j[field].get<bool>();
    }
};

// The field names Parse accepts without complaint. A new field must be added here as well as read
// below, or each use of it is reported as unknown.
const char* const kKnown[] = {"name",        "shop",          "damage",         "projectileCount", "fireRate",
                              "shotSpread",  "range",         "force",          "bulletsPerClip",  "bulletsToReload",
                              "ammo",        "maxAmmo",       "reloadTime",     "semiAuto",        "burstFire",
                              "burstShots",  "useRecoilIncrease"};

} // namespace

// Returns null only when the text is not JSON or has no "weapons" array. Otherwise there is a
// table, possibly an empty one, and `problems` tells what was dropped or corrected.
std::shared_ptr<WeaponTable> WeaponTable::Parse(const std::string& text, const std::string& path,
                                                std::vector<std::string>& problems) {
    Json doc;
    std::string reason;
    if (!engine::ParseJson(text, doc, reason)) {
        problems.push_back(path + ": " + reason);
        return nullptr;
    }
    if (!doc.is_object() || !doc.contains("weapons") || !doc["weapons"].is_array()) {
        problems.push_back(path + ": expected {\"weapons\": [...]}");
        return nullptr;
    }
    auto table = std::make_shared<WeaponTable>();
    table->path = path;
    // Counts skipped entries too, so the number in a message is the entry's position in the file,
    // starting at 0.
    int index = 0;
    for (const Json& e : doc["weapons"]) {
        std::string where = path + ": weapon " + std::to_string(index++);
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
            problems.push_back(where + ": needs a name; skipped");
            continue;
        }
        WeaponStats w;
        w.name = e["name"].get<std::string>();
        where += " '" + w.name + "'";
        // The first entry of a name wins. Looking in the table works because each accepted weapon
        // is added before the next is read.
        if (table->Find(w.name)) {
            problems.push_back(where + ": a second weapon of that name; skipped");
            continue;
        }
        // Catches misspelt fields, which would otherwise silently leave a default in place.
        for (const auto& [key, value] : e.items())
            if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown))
                problems.push_back(where + ": unknown field '" + key + "'");
        Reader r{e, where, problems};
        r.Flag("shop", w.shop);
        r.Number("damage", w.damage, 0, 100000);
        r.Number("projectileCount", w.projectileCount, 0, 32);
        r.Number("fireRate", w.fireRate, 0.02f, 10.0f);
        r.Number("shotSpread", w.shotSpread, 0.0f, 0.5f);
        r.Number("range", w.range, 0.5f, 2000.0f);
        r.Number("force", w.force, 0, 100000);
        r.Number("bulletsPerClip", w.bulletsPerClip, 1, 1000);
        // Without a batch size it is a magazine weapon.
        w.bulletsToReload = w.bulletsPerClip;
        // The clip size has to be read first, since it is both the default and the upper limit
        // here. With a clip of 8, no batch size gives 8, a batch of 1 loads shell by shell, and 12
        // is reported and becomes 8.
        r.Number("bulletsToReload", w.bulletsToReload, 1, w.bulletsPerClip);
        r.Number("ammo", w.ammo, 0, 100000);
        r.Number("maxAmmo", w.maxAmmo, 0, 100000);
        r.Number("reloadTime", w.reloadTime, 0.05f, 20.0f);
        r.Flag("semiAuto", w.semiAuto);
        r.Flag("burstFire", w.burstFire);
        r.Number("burstShots", w.burstShots, 1, 20);
        r.Flag("useRecoilIncrease", w.useRecoilIncrease);
        // Also applies to the default: an entry that gives only maxAmmo 60 starts from the default
        // ammo of 120, so it is reported and set to 60.
        if (w.ammo > w.maxAmmo) {
            problems.push_back(where + ", ammo: more than maxAmmo; using " + std::to_string(w.maxAmmo));
            w.ammo = w.maxAmmo;
        }
        table->weapons.push_back(std::move(w));
    }
    return table;
}

// Returns null if the path does not resolve, the file cannot be read or Parse gives up. The table
// returned may be shared with other callers, so a change to it shows everywhere.
std::shared_ptr<WeaponTable> WeaponTable::Load(const std::string& path, engine::ReadContext& ctx) {
    engine::ContentLibrary* lib = ctx.library() ? ctx.library() : engine::ContentLibrary::Current();
    // The prefix keeps tables apart from other assets of the same path, which the unchecked cast
    // below depends on.
    const std::string key = "weapon-table:" + path;
    if (lib)
        if (auto cached = lib->FindAsset(key)) return std::static_pointer_cast<WeaponTable>(cached);
    std::filesystem::path file = lib ? lib->Resolve(path, &ctx) : std::filesystem::path(path);
    if (file.empty()) return nullptr;
    std::string text, reason;
    if (!engine::ReadWholeFile(file, text, reason)) {
        ctx.Error("weapon table \"" + path + "\": cannot read " + file.string() + ": " + reason);
        return nullptr;
    }
    std::vector<std::string> problems;
    auto table = Parse(text, path, problems);
    if (!table) {
        for (const auto& p : problems)
            ctx.Error(p);
        return nullptr;
    }
    // Bad values are content mistakes the game survives: reported once here, clamped above.
    for (const auto& p : problems)
        engine::Log::Error("weapon table ", p);
    // Only a usable table is stored, so a failed load is tried again next time. Without a library
    // nothing is cached and each call parses anew, repeating its messages.
    if (lib) lib->StoreAsset(key, table);
    return table;
}

} // namespace game
