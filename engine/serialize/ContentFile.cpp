/*
 * Reads whole files under a size cap and parses JSON under a depth cap, reporting failure as false
 * with a readable reason instead of throwing parse errors. Both ReadWholeFile overloads share
 * ReadInto, and ReadJsonFile feeds the text it gets to ParseJson. There the parser sends its
 * events through DepthLimitedBuilder, which counts nesting before passing them on to the library's
 * tree builder.
 */
#include "engine/serialize/ContentFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace engine {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Buffer is a string or a byte vector; both offer the contiguous data(), resize() and insert()
// used here.
template <class Buffer>
bool ReadInto(const fs::path& file, Buffer& out, std::string& reason, std::uintmax_t maxBytes) {
    out.clear();
    std::error_code ec;
    fs::file_status status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        reason = "no such file";
        return false;
    }
    if (fs::is_directory(status)) {
        reason = "a folder, not a file";
        return false;
    }
    // Checked before opening, since opening something like a named pipe could block.
    if (!fs::is_regular_file(status)) {
        reason = "not a regular file";
        return false;
    }
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    if (size > maxBytes) {
        reason = "too large: " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) +
                 " a content file may have";
        return false;
    }
    // Owning the handle through fclose closes it on every return below.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
    if (!f) {
        reason = std::strerror(errno);
        return false;
    }
    // The file may change between the size and the read: read what is there, up to the cap.
    out.resize(static_cast<size_t>(size));
    size_t got = std::fread(out.data(), 1, out.size(), f.get());
    // Fewer bytes than expected means the file shrank or the read failed; the buffer is cut to
    // what arrived, and ferror tells the two apart later.
    out.resize(got);
    char probe[4096];
    // Reading exactly the expected size does not yet set end-of-file. For an unchanged 10-byte
    // file the first read gets 10, then one probe gets 0 and ends the loop. A file that grew is
    // appended in pieces of up to 4096 bytes.
    while (!std::ferror(f.get()) && !std::feof(f.get())) {
        size_t more = std::fread(probe, 1, sizeof probe, f.get());
        // Checked before appending, so the buffer does not pass the cap; a total equal to maxBytes
        // is still accepted.
        if (out.size() + more > maxBytes) {
            reason = "grew past the " + std::to_string(maxBytes) + " bytes a content file may have";
            return false;
        }
        out.insert(out.end(), probe, probe + more);
    }
    if (std::ferror(f.get())) {
        reason = std::strerror(errno);
        out.clear();
        return false;
    }
    return true;
}

// The library's own tree builder with a depth check in front: the parser itself does not recurse,
// but everything that walks the tree afterwards does.
class DepthLimitedBuilder {
public:
    // The false turns off exceptions in the library's builder, so its errors come back as false
    // results.
    explicit DepthLimitedBuilder(Json& out) : dom_(out, false) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return dom_.number_float(v, s); }
    bool string(Json::string_t& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    // Enter() runs first, so a container that is too deep is never added to the tree; returning
    // false stops the parser. Objects and arrays share one counter, and each end event must undo
    // its start.
    bool start_object(std::size_t n) { return Enter() && dom_.start_object(n); }
    bool key(Json::string_t& k) { return dom_.key(k); }
    bool end_object() { return Leave() && dom_.end_object(); }
    bool start_array(std::size_t n) { return Enter() && dom_.start_array(n); }
    bool end_array() { return Leave() && dom_.end_array(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
        error_ = e.what();
        // The library's messages start with its own error number; the rest says what and where.
        if (auto p = error_.find("] "); error_.rfind("[json.exception.", 0) == 0 && p != std::string::npos)
            error_.erase(0, p + 2);
        return false;
    }

    const std::string& error() const { return error_; }

private:
    bool Enter() {
        // The outermost container is level 1, so exactly kMaxContentDepth nested levels pass and
        // the next one fails. Siblings do not add up: [[],[]] reaches only 2.
        if (++depth_ <= kMaxContentDepth) return true;
        error_ = "nested deeper than " + std::to_string(kMaxContentDepth) + " levels";
        return false;
    }
    bool Leave() {
        --depth_;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> dom_;
    int depth_ = 0;
    std::string error_;
};

} // namespace

bool ReadWholeFile(const fs::path& file, std::string& out, std::string& reason, std::uintmax_t maxBytes) {
    return ReadInto(file, out, reason, maxBytes);
}

bool ReadWholeFile(const fs::path& file, std::vector<std::uint8_t>& out, std::string& reason,
                   std::uintmax_t maxBytes) {
    return ReadInto(file, out, reason, maxBytes);
}

bool ParseJson(std::string_view text, Json& out, std::string& reason) {
    // Parsing fills a local tree, so `out` keeps its old value unless the whole text is valid.
    // Text left over after the first value counts as an error too.
    Json doc;
    DepthLimitedBuilder builder(doc);
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const std::exception& e) {
        // Only allocation can still throw here.
        reason = std::string("not valid JSON: ") + e.what();
        return false;
    }
    if (!ok) {
        reason =
            "not valid JSON: " + (builder.error().empty() ? std::string("parse error") : builder.error());
        return false;
    }
    out = std::move(doc);
    return true;
}

bool ReadJsonFile(const fs::path& file, Json& out, std::string& reason) {
    std::string text;
    if (!ReadWholeFile(file, text, reason)) {
        // This prefix tells a file that could not be read from one whose contents failed to parse,
        // which ParseJson marks as "not valid JSON".
        reason = "cannot read: " + reason;
        return false;
    }
    return ParseJson(text, out, reason);
}

} // namespace engine
