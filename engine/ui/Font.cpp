/*
 * Loads TrueType fonts, measures characters and rasterises glyphs on demand with stb_truetype.
 * Glyph picks the atlas for a pixel size, draws a character that is not there yet and returns its
 * box and texture coordinates; Grow doubles an atlas that has run out of height, and Flush uploads
 * the changed ones. Metrics are kept in font units and scaled per request, so measuring never
 * touches an atlas. The asset loader shares fonts through the content library, and DecodeUtf8
 * yields the codepoints that the glyph and metric methods take.
 */
#include "engine/ui/Font.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/serialize/ContentFile.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#ifndef CONVOY_UI_FONT_DIR
#define CONVOY_UI_FONT_DIR ""
#endif

namespace engine {

namespace {
// Atlases start 256 high and double, so four growths reach this limit.
constexpr int kLargestAtlasHeight = 4096;
// Empty pixels kept between glyphs and along the edges, so filtered sampling at a glyph's border
// does not pick up its neighbour.
constexpr int kPadding = 1;
} // namespace

struct Font::Info {
    stbtt_fontinfo font{};
    int ascent = 0, descent = 0, lineGap = 0;
    // Advances in unscaled font units, so one entry per codepoint serves every size. Mutable
    // because the const Advance fills it.
    mutable std::unordered_map<uint32_t, int> advances;
    // Maps font units to the caller's unit. In a font with 2048 units per em, size 16 gives
    // 16/2048, so an advance of 1024 becomes 8.
    float Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&font, size); }
};

struct Font::Atlas {
    struct Slot {
        Rect box;
        int x = 0, y = 0, w = 0, h = 0;
    };
    int pixelSize = 0;
    int width = 0, height = 0;
    // Glyphs are drawn straight into the texture's pixels: no second copy of the atlas.
    std::shared_ptr<Texture> texture;
    // Glyphs are packed in rows from left to right: the pen is the next free corner, and rowHeight
    // is the tallest glyph in the current row.
    int penX = kPadding, penY = kPadding, rowHeight = 0;
    std::unordered_map<uint32_t, Slot> slots;
    bool dirty = false;
    bool fullReported = false;
};

Font::Font() : info_(std::make_unique<Info>()) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::FromMemory(std::vector<uint8_t> data, std::string path, std::string* error) {
    auto f = std::make_shared<Font>();
    // The bytes must be in place before stbtt_InitFont, because the font info points into them
    // instead of copying. They have to stay unchanged for as long as the font lives.
    f->data_ = std::move(data);
    f->path = std::move(path);
    // Empty data takes the failure path without being parsed; stb_truetype also returns a negative
    // offset for data it does not recognise.
    int offset = f->data_.empty() ? -1 : stbtt_GetFontOffsetForIndex(f->data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&f->info_->font, f->data_.data(), offset)) {
        if (error) *error = "'" + f->path + "' is not a TrueType font";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&f->info_->font, &f->info_->ascent, &f->info_->descent, &f->info_->lineGap);
    return f;
}

std::shared_ptr<Font> Font::Load(const std::filesystem::path& file, std::string path, std::string* error) {
    std::vector<uint8_t> data;
    std::string reason;
    if (!ReadWholeFile(file, data, reason) || data.empty()) {
        if (error)
            *error =
                "cannot read font " + file.string() + ": " + (reason.empty() ? "the file is empty" : reason);
        return nullptr;
    }
    return FromMemory(std::move(data), std::move(path), error);
}

std::filesystem::path Font::FindDefaultFile(const std::filesystem::path& contentRoot) {
    // Places are tried in order: the content root, the configured font directory, then the system
    // path. An empty result means none had the file.
    std::vector<std::filesystem::path> places;
    if (!contentRoot.empty()) places.push_back(contentRoot / kDefaultPath);
    if (*CONVOY_UI_FONT_DIR) places.push_back(std::filesystem::path(CONVOY_UI_FONT_DIR) / "DejaVuSans.ttf");
    places.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // With an error code, a place that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    for (const auto& p : places)
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return {};
}

float Font::Ascent(float size) const { return static_cast<float>(info_->ascent) * info_->Scale(size); }
float Font::Descent(float size) const { return static_cast<float>(info_->descent) * info_->Scale(size); }
float Font::LineHeight(float size) const {
    // Descent is negative, so subtracting it adds its depth: 1900, -500 and no gap make 2400
    // units, or 18.75 at size 16 with 2048 units per em.
    return static_cast<float>(info_->ascent - info_->descent + info_->lineGap) * info_->Scale(size);
}

float Font::Advance(uint32_t codepoint, float size) const {
    auto it = info_->advances.find(codepoint);
    if (it == info_->advances.end()) {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(codepoint), &advance, &bearing);
        it = info_->advances.emplace(codepoint, advance).first;
    }
    return static_cast<float>(it->second) * info_->Scale(size);
}

float Font::Kerning(uint32_t left, uint32_t right, float size) const {
    int k = stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(left), static_cast<int>(right));
    return static_cast<float>(k) * info_->Scale(size);
}

bool Font::HasGlyph(uint32_t codepoint) const {
    // Index 0 is the font's missing-character glyph.
    return stbtt_FindGlyphIndex(&info_->font, static_cast<int>(codepoint)) != 0;
}

Font::Atlas& Font::AtlasFor(int pixelSize) {
    auto& slot = atlases_[pixelSize];
    if (!slot) {
        slot = std::make_unique<Atlas>();
        slot->pixelSize = pixelSize;
        slot->width = pixelSize <= 64 ? 512 : 1024;
        slot->height = 256;
        slot->texture = Texture::AlphaOnly(slot->width, slot->height, path + "#" + std::to_string(pixelSize));
        // Glyphs are drawn at the size they were made for: a mip chain would only cost memory.
        slot->texture->mipmaps = false;
    }
    return *slot;
}

bool Font::Grow(Atlas& a) {
    if (a.height >= kLargestAtlasHeight) return false;
    // Quads already emitted this frame keep the old texture: give it what it should show first.
    if (a.dirty) a.texture->Update(nullptr);
    const size_t oldBytes = a.texture->pixels().size();
    auto grown = Texture::AlphaOnly(a.width, a.height * 2, a.texture->path);
    // The width is unchanged, so old rows keep their offsets and one block copy preserves them.
    // Slot positions stay valid; only the texture coordinates change, and Glyph works those out
    // afresh.
    std::memcpy(grown->MutablePixels(), a.texture->pixels().data(), oldBytes);
    grown->mipmaps = false;
    a.height *= 2;
    a.texture = std::move(grown);
    // Refers to the new texture now; Glyph marks it dirty once it draws the glyph that needed the
    // room.
    a.dirty = false;
    return true;
}

Font::GlyphImage Font::Glyph(uint32_t codepoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, Font::kLargestPixelSize);
    Atlas& a = AtlasFor(pixelSize);
    auto it = a.slots.find(codepoint);
    if (it == a.slots.end()) {
        Atlas::Slot s;
        float scale = info_->Scale(static_cast<float>(pixelSize));
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointBitmapBox(&info_->font, static_cast<int>(codepoint), scale, scale, &x0, &y0, &x1,
                                    &y1);
        s.w = std::max(0, x1 - x0);
        s.h = std::max(0, y1 - y0);
        s.box = {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(s.w),
                 static_cast<float>(s.h)};
        if (s.w > 0 && s.h > 0) {
            // Starts a new row when the glyph and its padding would cross the right edge: at penX
            // 500 a glyph 12 wide needs 513 of 512 pixels. A row 14 high that began at 1 puts the
            // next at 16.
            if (a.penX + s.w + kPadding > a.width) {
                a.penX = kPadding;
                a.penY += a.rowHeight + kPadding;
                a.rowHeight = 0;
            }
            // Growing adds only height, so a glyph too wide for the atlas must be turned down
            // before the loop.
            bool room = s.w + 2 * kPadding <= a.width;
            // One doubling may not be enough for a tall glyph, so this repeats until it fits or
            // Grow reaches its limit.
            while (room && a.penY + s.h + kPadding > a.height)
                room = Grow(a);
            if (!room) {
                if (!a.fullReported)
                    Log::Error("font '", path, "': the glyph atlas for ", pixelSize, " px is full");
                a.fullReported = true;
                // The glyph is stored as an empty slot, so later requests return no area and do
                // not try to pack it again.
                s.w = s.h = 0;
                s.box = {};
            } else {
                s.x = a.penX;
                s.y = a.penY;
                a.penX += s.w + kPadding;
                a.rowHeight = std::max(a.rowHeight, s.h);
                std::vector<unsigned char> coverage(static_cast<size_t>(s.w) * static_cast<size_t>(s.h));
                // Fetched after any growth, since Grow replaces the texture and its pixels.
                uint8_t* px = a.texture->MutablePixels();
                stbtt_MakeCodepointBitmap(&info_->font, coverage.data(), s.w, s.h, s.w, scale, scale,
                                          static_cast<int>(codepoint));
                for (int y = 0; y < s.h; ++y)
                    std::memcpy(px + static_cast<size_t>(s.y + y) * static_cast<size_t>(a.width) +
                                    static_cast<size_t>(s.x),
                                coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(s.w),
                                static_cast<size_t>(s.w));
                a.dirty = true;
            }
        }
        it = a.slots.emplace(codepoint, s).first;
    }
    const Atlas::Slot& s = it->second;
    GlyphImage g;
    g.box = s.box;
    if (s.w > 0) {
        // Computed on each call from the current atlas size. A glyph at y 128 has v 0.5 in an
        // atlas 256 high and 0.25 after it doubles.
        float w = static_cast<float>(a.width), h = static_cast<float>(a.height);
        g.uv = {static_cast<float>(s.x) / w, static_cast<float>(s.y) / h, static_cast<float>(s.w) / w,
                static_cast<float>(s.h) / h};
        // Shared ownership keeps this texture alive for quads already emitted, even if Grow swaps
        // in a larger one.
        g.texture = a.texture;
    }
    return g;
}

void Font::Flush() {
    for (auto& [size, a] : atlases_)
        if (a->dirty) {
            a->texture->Update(nullptr);
            a->dirty = false;
        }
}

std::shared_ptr<Font> AssetLoader<Font>::Load(const std::string& path, ReadContext& ctx) {
    ContentLibrary* library = ctx.library();
    // The prefix keeps fonts apart from other assets cached under the same path, which the static
    // cast below relies on.
    const std::string key = "font:" + path;
    if (library)
        if (auto cached = library->FindAsset(key)) return std::static_pointer_cast<Font>(cached);
    std::filesystem::path file;
    if (library) {
        file = library->Resolve(path, &ctx);
        if (file.empty()) return nullptr;
        std::error_code ec;
        // Only the default font may come from outside the content; another missing file goes on to
        // Font::Load and fails there.
        if (!std::filesystem::is_regular_file(file, ec) && path == Font::kDefaultPath)
            file = Font::FindDefaultFile();
    } else if (path == Font::kDefaultPath) {
        file = Font::FindDefaultFile();
    } else {
        ctx.Error("fonts can only be named in content files");
        return nullptr;
    }
    // Only the default font can get here without a file, as the other branches have returned or
    // resolved a path.
    if (file.empty()) {
        ctx.Error("the default font is missing (install fonts-dejavu-core)");
        return nullptr;
    }
    std::string error;
    auto font = Font::Load(file, path, &error);
    if (!font) {
        ctx.Error(error);
        return nullptr;
    }
    // Only successful loads are stored, so a failed font is tried again next time.
    if (library) library->StoreAsset(key, font);
    return font;
}

std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    // Each step consumes at least one byte per codepoint, so the byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t extra = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        }
        // Fails for a byte that cannot start a sequence and for one cut off by the end of the
        // text, so the loop below stays within it.
        bool ok = extra > 0 && i + extra < s.size();
        // Each continuation byte adds six bits: E2 88 9E starts as 2, becomes 0x88, then 0x221E,
        // the infinity sign.
        for (size_t k = 1; ok && k <= extra; ++k) {
            unsigned char n = static_cast<unsigned char>(s[i + k]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips one byte only, so a valid character right after a broken lead byte is still
            // decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

} // namespace engine
