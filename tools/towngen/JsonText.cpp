/*
 * Turns a JSON document into text by recursion, choosing for each value between one line and an
 * opened-up block. Write makes that choice, WriteArray spreads out an array's elements and calls
 * Write for each, and WriteLine puts a value and all it contains on one line. They append to the
 * same string, and depth sets the indent at two spaces a level.
 */
#include "JsonText.h"

namespace towngen {
namespace {

bool Opens(const Json& value) {
    return value.is_object() && (value.contains("children") || value.contains("components"));
}

// Declared early because WriteArray and Write call each other.
void Write(const Json& value, std::string& out, int depth, bool openArray, bool openTopArrays);

// One line, with a space after each comma and colon so it reads like hand-written JSON.
void WriteLine(const Json& value, std::string& out) {
    if (value.is_object()) {
        out += "{";
        size_t i = 0;
        for (auto it = value.begin(); it != value.end(); ++it, ++i) {
            if (i) out += ", ";
            // The key goes through dump so that quotes and other special characters in it are
            // escaped.
            out += Json(it.key()).dump() + ": ";
            WriteLine(it.value(), out);
        }
        out += "}";
    } else if (value.is_array()) {
        out += "[";
        for (size_t i = 0; i < value.size(); ++i) {
            if (i) out += ", ";
            WriteLine(value[i], out);
        }
        out += "]";
    } else {
        out += value.dump();
    }
}

void WriteArray(const Json& array, std::string& out, int depth) {
    if (array.empty()) {
        out += "[]";
        return;
    }
    std::string pad(static_cast<size_t>(depth + 1) * 2, ' ');
    out += "[\n";
    for (size_t i = 0; i < array.size(); ++i) {
        out += pad;
        // openArray is false here, so an array directly inside an array stays on one line.
        Write(array[i], out, depth + 1, false, false);
        out += i + 1 < array.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + "]";
}

void Write(const Json& value, std::string& out, int depth, bool openArray, bool openTopArrays) {
    if (value.is_array() && openArray) {
        WriteArray(value, out, depth);
        return;
    }
    // The document itself opens at depth 0 even without "children" or "components". Once WriteLine
    // takes over, nothing below it opens any more.
    if (!(value.is_object() && (Opens(value) || depth == 0))) {
        WriteLine(value, out);
        return;
    }
    std::string pad(static_cast<size_t>(depth + 1) * 2, ' ');
    out += "{\n";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
        out += pad + Json(it.key()).dump() + ": ";
        bool open = it.key() == "children" || it.key() == "components" || (depth == 0 && openTopArrays);
        Write(it.value(), out, depth + 1, open, false);
        out += i + 1 < value.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + "}";
}

} // namespace

std::string JsonText(const Json& document, bool openTopArrays) {
    std::string out;
    Write(document, out, 0, false, openTopArrays);
    out += "\n";
    return out;
}

} // namespace towngen
