/*
 * Builds sprites from textures or image files and loads them by content path for the serializer.
 * The asset loader looks in the content library's cache first, then resolves the path, decodes the
 * file and stores the result, so later requests share one sprite.
 */
#include "engine/ui/Sprite.h"

#include "engine/render/Texture.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/ReadContext.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<const Texture> texture, Rect uv) {
    auto s = std::make_shared<Sprite>();
    // Must come before the move below, which empties the pointer.
    if (texture) s->path = texture->path;
    s->texture = std::move(texture);
    s->uv = uv;
    return s;
}

std::shared_ptr<Sprite> Sprite::Load(const std::filesystem::path& file, std::string path,
                                     std::string* error) {
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image deliver four channels per pixel whatever the file holds;
    // `channels` receives the file's own count.
    stbi_uc* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        if (error) *error = "cannot read image " + file.string() + ": " + stbi_failure_reason();
        return nullptr;
    }
    auto texture = Texture::FromPixels(w, h, pixels, path);
    stbi_image_free(pixels);
    auto s = Create(std::move(texture));
    // Replaces the path that Create took from the texture. It is moved only here because
    // FromPixels needed it earlier.
    s->path = std::move(path);
    return s;
}

Vector2 Sprite::pixelSize() const {
    if (!texture) return Vector2::Zero();
    return {uv.width * static_cast<float>(texture->width()),
            uv.height * static_cast<float>(texture->height())};
}

std::shared_ptr<Sprite> AssetLoader<Sprite>::Load(const std::string& path, ReadContext& ctx) {
    ContentLibrary* library = ctx.library();
    if (!library) {
        ctx.Error("sprites can only be named in content files");
        return nullptr;
    }
    // The prefix keeps sprites apart from other assets cached under the same path. The static cast
    // below relies on this key holding nothing but a Sprite.
    const std::string key = "sprite:" + path;
    if (auto cached = library->FindAsset(key)) return std::static_pointer_cast<Sprite>(cached);
    std::filesystem::path file = library->Resolve(path, &ctx);
    if (file.empty()) return nullptr;
    std::string error;
    auto sprite = Sprite::Load(file, path, &error);
    if (!sprite) {
        ctx.Error(error);
        // Failures are not stored, so the next request tries the file again.
        return nullptr;
    }
    library->StoreAsset(key, sprite);
    return sprite;
}

} // namespace engine
