/*
 * Turns a zip archive into a folder in three stages. Extract first walks the archive's directory,
 * putting each name through CheckEntryName and its sizes through the limits, and builds a list of
 * Entry records without touching the disk. WriteEntry then streams those entries into a staging
 * folder next to the target, holding each to the size recorded in the first stage. Two renames
 * finally move the old folder aside and the staging folder into its place. The order matters: the
 * writing stage relies on names and sizes that the first stage has already checked.
 */
#include "engine/platform/Unzip.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <random>
#include <set>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// One accepted entry, kept from the checking pass for the writing pass. `size` is the unpacked
// size the archive states and serves as the cap in WriteEntry.
struct Entry {
    zip_uint64_t index;
    std::string name;
    bool directory;
    zip_uint64_t size;
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 0x7f may be.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Zip keeps the Unix file mode in the upper 16 bits of the external attributes, and only when the
// entry was made on a Unix system. A symbolic link with mode 0120777 masks to S_IFLNK; a regular
// file with 0100644 does not. Unreadable attributes count as no link.
bool IsLink(zip_t* zip, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0) return false;
    if (opsys != ZIP_OPSYS_UNIX) return false;
    return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

struct Closer {
    // Discarding frees the archive without trying to write it back, which suits a handle opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};

// Gives a sibling of `target`, such as "packs/a.unpacking-123" for "packs/a". Sharing the parent
// folder keeps the later renames within one directory, and the random number keeps clear of
// folders left by an earlier run. `target` must end in a name, since the filename of "packs/" is
// empty.
fs::path TempBeside(const fs::path& target, const char* what) {
    std::random_device rd;
    return target.parent_path() / (target.filename().string() + what + std::to_string(rd()));
}

bool WriteEntry(zip_t* zip, const Entry& e, const fs::path& file, std::string& error) {
    zip_file_t* in = zip_fopen_index(zip, e.index, 0);
    if (!in) {
        error = "cannot read entry '" + e.name + "': " + zip_strerror(zip);
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::vector<char> buffer(64 * 1024);
    zip_uint64_t written = 0;
    bool ok = static_cast<bool>(out);
    while (ok) {
        // Zero marks the end of the entry, and a negative result a read failure such as a checksum
        // mismatch.
        zip_int64_t n = zip_fread(in, buffer.data(), buffer.size());
        if (n < 0) {
            error = "entry '" + e.name + "' is damaged: " + zip_file_strerror(in);
            ok = false;
            break;
        }
        if (n == 0) break;
        written += static_cast<zip_uint64_t>(n);
        // Never more than the directory promised, whatever the compressed stream says.
        if (written > e.size) {
            error = "entry '" + e.name + "' unpacks to more than its stated size";
            ok = false;
            break;
        }
        out.write(buffer.data(), n);
        ok = static_cast<bool>(out);
        if (!ok) error = "cannot write " + file.string();
    }
    zip_fclose(in);
    return ok;
}

} // namespace

std::string Unzip::CheckEntryName(std::string_view name) {
    if (name.empty()) return "an entry has no name";
    if (name.find('\0') != std::string_view::npos) return "an entry name holds a NUL";
    if (name.find('\\') != std::string_view::npos) return "entry '" + std::string(name) + "' uses backslashes";
    if (name.front() == '/') return "entry '" + std::string(name) + "' is an absolute path";
    if (name.size() >= 2 && name[1] == ':') return "entry '" + std::string(name) + "' names a drive";
    size_t start = 0;
    // Walks the parts between slashes. "a/b/" gives "a", "b" and a last empty part ending at
    // name.size(), which is allowed because it marks a folder. "a//b" gives an empty part ending
    // at 2 of 4 and is refused. The <= lets that last empty part be looked at.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..") return "entry '" + std::string(name) + "' climbs out with ..";
        if (part == "." || (part.empty() && end != name.size()))
            return "entry '" + std::string(name) + "' has an empty or '.' part";
        start = end + 1;
    }
    return {};
}

bool Unzip::Extract(const fs::path& archive, const fs::path& target, const UnzipLimits& limits) {
    // Logs the reason and returns false, so a check can refuse and leave in one statement.
    auto refuse = [&](const std::string& why) {
        Log::Error("unzip ", archive.string(), ": refused, ", why);
        return false;
    };
    int code = 0;
    std::unique_ptr<zip_t, Closer> zip(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        std::string why = std::string("not a readable zip archive (") + zip_error_strerror(&err) + ")";
        zip_error_fini(&err);
        return refuse(why);
    }
    zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count < 0) return refuse("cannot list its entries");
    if (static_cast<uint64_t>(count) > limits.maxEntries)
        return refuse(std::to_string(count) + " entries, more than " + std::to_string(limits.maxEntries));

    std::vector<Entry> entries;
    std::set<std::string> names;
    uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        const char* raw = zip_get_name(zip.get(), i, ZIP_FL_ENC_RAW);
        if (!raw || zip_stat_index(zip.get(), i, 0, &st) != 0) return refuse("cannot read entry " + std::to_string(i));
        std::string name = raw;
        if (std::string why = CheckEntryName(name); !why.empty()) return refuse(why);
        if (IsLink(zip.get(), i)) return refuse("entry '" + name + "' is a link");
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return refuse("entry '" + name + "' is encrypted");
        bool directory = name.back() == '/';
        // The key drops the trailing slash and the case, so "Data/" and "data" collide here. On a
        // file system that ignores case they would be the same path.
        std::string key = Lower(directory ? name.substr(0, name.size() - 1) : name);
        if (!names.insert(key).second) return refuse("entry '" + name + "' appears twice");
        // A size the archive does not state counts as 0, so WriteEntry then fails at the first
        // byte that comes out.
        uint64_t size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        uint64_t packed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        // With the default ratio of 200, 1048576 bytes from 4096 is 256 to 1 and is refused, while
        // exactly 200 to 1 passes. A packed size of 0 is taken as 1, so that a stated size above
        // 200 is still caught.
        if (size > 0 && static_cast<double>(size) > limits.maxRatio * static_cast<double>(std::max<uint64_t>(packed, 1)))
            return refuse("entry '" + name + "' unpacks " + std::to_string(size) + " bytes from " +
                          std::to_string(packed) + ", a ratio above " + std::to_string(static_cast<int>(limits.maxRatio)));
        total += size;
        if (total > limits.maxTotalBytes)
            return refuse("it unpacks to more than " + std::to_string(limits.maxTotalBytes) + " bytes");
        entries.push_back({i, name, directory, size});
    }
    // A file may not also be a folder of another entry ("a" and "a/b").
    for (const Entry& e : entries) {
        // Visits the parents of the entry: "a/b/c" is cut at 1 and 3, giving "a" and "a/b". The
        // trailing slash of a folder such as "a/" is not a cut, or the folder would count as its
        // own parent.
        for (size_t cut = e.name.find('/'); cut != std::string::npos && cut + 1 < e.name.size();
             cut = e.name.find('/', cut + 1)) {
            std::string parent = Lower(e.name.substr(0, cut));
            for (const Entry& f : entries)
                if (!f.directory && Lower(f.name) == parent) return refuse("entry '" + f.name + "' is both a file and a folder");
        }
    }

    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::path staging = TempBeside(target, ".unpacking-");
    if (!Files::CreateDirectory(staging)) return refuse("cannot create " + staging.string());
    std::string error;
    for (const Entry& e : entries) {
        fs::path out = staging / fs::path(e.name);
        if (e.directory) {
            fs::create_directories(out, ec);
            continue;
        }
        // An archive need not list its folders, so the parents of a file are made here as well.
        fs::create_directories(out.parent_path(), ec);
        if (!WriteEntry(zip.get(), e, out, error)) break;
    }
    if (!error.empty()) {
        Files::DeleteDirectory(staging);
        return refuse(error);
    }
    // Swap the new folder in; the old one is only removed once the new one is in place.
    fs::path old = TempBeside(target, ".old-");
    // symlink_status looks at the target itself, so even a link that points nowhere counts as
    // something to move aside.
    bool hadOld = fs::exists(fs::symlink_status(target, ec));
    // Looking up a missing target may itself set `ec`, and the second rename goes ahead only while
    // `ec` is clear.
    ec.clear();
    // The old folder has to leave first, because a rename cannot replace a folder that still has
    // files in it. For a moment between the two renames nothing exists at `target`.
    if (hadOld) fs::rename(target, old, ec);
    if (!ec) fs::rename(staging, target, ec);
    if (ec) {
        // Puts the old folder back if it was moved but the new one did not arrive. If the first
        // rename was the one that failed, `target` still exists and there is nothing to restore.
        if (hadOld && !fs::exists(target)) fs::rename(old, target, ec);
        Files::DeleteDirectory(staging);
        return refuse("cannot move the unpacked files into " + target.string());
    }
    if (hadOld) Files::DeleteDirectory(old);
    Log::Info("unzip ", archive.string(), ": ", entries.size(), " entries into ", target.string());
    return true;
}

} // namespace engine
