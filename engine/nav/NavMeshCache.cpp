/*
 * Keeps a built mesh in a file and gives it back only when it was built from the same input. The
 * file holds a magic, a version, the input hash, the mesh's fields, the layers each with its size,
 * and a checksum over all of that. Read takes the fields in exactly the order Write puts them, so
 * the two must change together, along with kFileVersion. Numbers are stored in the machine's own
 * byte order.
 */
#include "engine/nav/NavMeshCache.h"
#include "engine/serialize/ContentFile.h"

#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

namespace engine {

namespace {

constexpr char kMagic[8] = {'C', 'C', 'N', 'A', 'V', 'M', 'S', 'H'};
constexpr uint32_t kFileVersion = 1;
// A layer is at most 255 x 255 cells of three bytes plus its header; anything larger is damage.
constexpr uint32_t kMaxLayerBytes = 1u << 20;

// FNV-1a over 64-bit words: damage anywhere changes it, and it runs at memory speed.
uint64_t Checksum(const uint8_t* p, size_t n) {
    // Whole words first, then the remaining bytes singly: 20 bytes are two words and four bytes.
    // memcpy is used because p + i need not be aligned for a uint64_t.
    uint64_t h = 1469598103934665603ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Collects the file in memory, so that the checksum can be taken over it before anything reaches
// the disk. Put copies raw bytes and suits only plain values.
class Writer {
public:
    std::vector<uint8_t> bytes;
    void Raw(const void* p, size_t n) {
        auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    template <class T>
    void Put(T v) {
        Raw(&v, sizeof v);
    }
};

// Reads from memory it does not own, which must outlive it. A read that does not fit fails without
// moving the position or touching the output.
class Reader {
public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool Raw(void* out, size_t n) {
        // Compared with what is left, because at_ + n could wrap round for a huge n; at_ never
        // passes n_, so the subtraction cannot.
        if (n > n_ - at_) return false;
        // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
        if (n > 0) std::memcpy(out, p_ + at_, n);
        at_ += n;
        return true;
    }
    template <class T>
    bool Get(T& v) {
        return Raw(&v, sizeof v);
    }
    size_t left() const { return n_ - at_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
};

} // namespace

// Each byte outside the allowed set becomes an underscore, as does a dot at the start: "../x"
// turns into "_._x". Different names can end up as one file, "a/b" and "a_b" for example; the hash
// then tells their contents apart.
std::filesystem::path NavMeshCache::FileFor(const std::filesystem::path& directory,
                                            const std::string& sceneName) {
    std::string safe;
    for (char c : sceneName) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || (c == '.' && !safe.empty());
        safe += ok ? c : '_';
    }
    if (safe.empty()) safe = "scene";
    return directory / (safe + ".navmesh");
}

// Leaves `out` untouched unless the whole file is good; otherwise `why` gives the reason.
bool NavMeshCache::Read(const std::filesystem::path& file, uint64_t hash, NavMeshData& out,
                        std::string& why) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        why = "no cached mesh";
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadWholeFile(file, bytes, reason)) {
        why = "cannot read " + file.string() + ": " + reason;
        return false;
    }
    // Also keeps the subtractions of the checksum's size below from wrapping.
    if (bytes.size() < sizeof kMagic + sizeof(uint64_t)) {
        why = "the cache file is too short";
        return false;
    }
    uint64_t stored;
    std::memcpy(&stored, bytes.data() + bytes.size() - sizeof stored, sizeof stored);
    if (stored != Checksum(bytes.data(), bytes.size() - sizeof stored)) {
        why = "the cache file is damaged";
        return false;
    }
    // The checksum is left out, so left() is 0 exactly at the end of the last layer.
    Reader r(bytes.data(), bytes.size() - sizeof stored);
    char magic[8];
    uint32_t version = 0;
    uint64_t fileHash = 0;
    if (!r.Raw(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !r.Get(version) ||
        version != kFileVersion) {
        why = "the cache file is of another kind or version";
        return false;
    }
    if (!r.Get(fileHash) || fileHash != hash) {
        why = "the cached mesh was built from other input";
        return false;
    }
    NavMeshData d;
    uint32_t count = 0;
    bool ok = r.Get(d.origin.x) && r.Get(d.origin.y) && r.Get(d.origin.z) && r.Get(d.cellSize) &&
              r.Get(d.cellHeight) && r.Get(d.agentRadius) && r.Get(d.agentHeight) && r.Get(d.maxClimb) &&
              r.Get(d.tileSize) && r.Get(d.tilesX) && r.Get(d.tilesZ) && r.Get(count);
    // Each layer needs at least its size field, which bounds a damaged count.
    ok = ok && count <= r.left() / sizeof(uint32_t);
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint32_t size = 0;
        // Checked before the vector is made, so that a wrong size cannot ask for a huge block of
        // memory.
        ok = r.Get(size) && size <= kMaxLayerBytes && size <= r.left();
        if (!ok) break;
        std::vector<uint8_t> layer(size);
        ok = r.Raw(layer.data(), size);
        d.layers.push_back(std::move(layer));
    }
    if (!ok || r.left() != 0) {
        why = "the cache file is damaged";
        return false;
    }
    out = std::move(d);
    return true;
}

bool NavMeshCache::Write(const std::filesystem::path& file, uint64_t hash, const NavMeshData& d,
                         std::string& why) {
    Writer w;
    w.Raw(kMagic, sizeof kMagic);
    w.Put(kFileVersion);
    w.Put(hash);
    for (float v : {d.origin.x, d.origin.y, d.origin.z, d.cellSize, d.cellHeight, d.agentRadius,
                    d.agentHeight, d.maxClimb})
        w.Put(v);
    w.Put(d.tileSize);
    w.Put(d.tilesX);
    w.Put(d.tilesZ);
    w.Put(static_cast<uint32_t>(d.layers.size()));
    for (const auto& layer : d.layers) {
        w.Put(static_cast<uint32_t>(layer.size()));
        w.Raw(layer.data(), layer.size());
    }
    // The argument is worked out before Put appends it, so the checksum covers everything but
    // itself.
    w.Put(Checksum(w.bytes.data(), w.bytes.size()));

    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // The error code is tested, not the return value, which is false also when the directory
    // already exists.
    if (ec) {
        why = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    // A name of its own, so that two programs caching the same scene do not write one file.
    std::filesystem::path temp = file;
    temp += ".tmp" + std::to_string(std::random_device{}());
    {
        // The enclosing block closes the file before the rename, as some platforms do not rename
        // an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(w.bytes.data()),
                  static_cast<std::streamsize>(w.bytes.size()));
        // An earlier failure to open or write stays in the stream's state, so this one test
        // catches those too.
        if (!out.flush()) {
            why = "cannot write " + temp.string();
            out.close();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // Replaces an existing file in one step. The temporary file is in the same directory, so the
    // move stays within one file system.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The message is built first, because the remove below overwrites ec.
        why = "cannot move " + temp.string() + " into place: " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

} // namespace engine
