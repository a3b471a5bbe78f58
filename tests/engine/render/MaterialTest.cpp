/*
 * Checks how materials, textures and glTF models get from files into engine objects, and how bad
 * input is reported. The ContentFiles tests build a small content folder on disk, open it as a
 * library and read JSON values through the field codec, which puts its complaints in the fixture's
 * error list. The later tests need no library: they call the material's named properties, the
 * texture loader and the glTF importer directly. Failures are expected to come back as an empty
 * result or a recorded error that names the cause.
 */
#include "engine/render/Material.h"

#include "engine/core/Engine.h"
#include "engine/render/GltfImport.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Primitives.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/Fields.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Fills the image with one colour packed as 0xRRGGBBAA. Shifting by 24, 16, 8 and 0 gives the
// bytes in R, G, B, A order: 0xff8000ff becomes ff 80 00 ff.
void WritePng(const std::filesystem::path& file, int w, int h, uint32_t rgba) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i)
        for (int shift : {24, 16, 8, 0})
            px.push_back(static_cast<uint8_t>(rgba >> shift));
    std::filesystem::create_directories(file.parent_path());
    // A fatal assertion inside a helper leaves only the helper; the calling test is marked as
    // failed but runs on.
    ASSERT_TRUE(Texture::FromPixels(w, h, px.data())->SavePng(file.string()));
}

// A content folder with a material, a texture and an empty build order.
class ContentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        test::WriteFile(dir / "build.json", R"({"scenes": []})");
        WritePng(dir / "textures/brick.png", 4, 2, 0xff8000ff);
        test::WriteFile(dir / "materials/brick.json", R"({"color": "#ff0000", "texture": "textures/brick.png",
            "textureScale": [4, 2], "emission": [0.1, 0.2, 0.3], "blend": "cutout", "alphaCutoff": 0.3})");
        // Opened last, when the build order, the texture and the material it may look up are
        // already on disk.
        library = std::make_unique<ContentLibrary>(dir.path());
    }
    // Reads through the fixture's context, so problems land in errors. The result starts out null
    // and stays so unless the codec fills it in.
    std::shared_ptr<Material> Read(const Json& j) {
        std::shared_ptr<Material> m;
        FieldCodec<std::shared_ptr<Material>>::Read(j, m, ctx);
        return m;
    }

    Engine engine;
    test::TempDir dir;
    std::unique_ptr<ContentLibrary> library;
    std::vector<std::string> errors;
    ReadContext ctx{"scenes/test.json", &errors, nullptr};
    void UseLibrary() { ctx = ReadContext("scenes/test.json", &errors, library.get()); }
};

TEST_F(ContentFiles, MaterialFileWithTexture) {
    UseLibrary();
    auto m = Read("materials/brick.json");
    ASSERT_TRUE(m) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(m->color, Color(1, 0, 0, 1));
    ASSERT_TRUE(m->mainTexture);
    EXPECT_EQ(m->mainTexture->width(), 4);
    // (3, 1) is the last pixel of the 4 x 2 image, so this covers the size as well as the channel
    // order.
    EXPECT_EQ(m->mainTexture->PixelAt(3, 1), 0xff8000ffu);
    EXPECT_EQ(m->mainTextureScale, Vector2(4, 2));
    EXPECT_EQ(m->blend, BlendMode::Cutout);
    EXPECT_FLOAT_EQ(m->alphaCutoff, 0.3f);
    EXPECT_EQ(m->path, "materials/brick.json");
    // Compares pointers: a second read must give the same object, so that a change to the material
    // reaches every user of the file.
    EXPECT_EQ(Read("materials/brick.json"), m) << "one file, one material";
    EXPECT_TRUE(errors.empty());
    // A material that came from a file is written back as its path, not spelled out field by
    // field.
    EXPECT_EQ(FieldCodec<std::shared_ptr<Material>>::Write(m), Json("materials/brick.json"));
}

TEST_F(ContentFiles, InlineMaterialAndItsWriteBack) {
    UseLibrary();
    auto m = Read(Json::parse(R"({"color": [0, 1, 0, 0.5], "blend": "transparent", "unlit": true})"));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->transparent());
    EXPECT_TRUE(m->unlit);
    // An inline material has no path to write, so it goes out as an object and comes back as a new
    // one. The fields are compared, not the pointers.
    auto again = Read(FieldCodec<std::shared_ptr<Material>>::Write(m));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->color, m->color);
    EXPECT_EQ(again->blend, m->blend);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ContentFiles, BadMaterialsAreReportedWithTheirPlace) {
    UseLibrary();
    // This is valid JSON with a misspelt key, which must be reported and not silently skipped.
    test::WriteFile(dir / "materials/typo.json", R"({"colour": [1, 0, 0]})");
    test::WriteFile(dir / "materials/broken.json", "{ not json");
    // A directory with a file's name: it exists, so a check for existence alone would let it
    // through.
    std::filesystem::create_directories(dir / "materials/folder.json");
    struct Case {
        Json value;
        const char* mentions;
    } cases[] = {
        {"materials/missing.json", "materials/missing.json"},
        {"materials/broken.json", "not valid JSON"},
        {"materials/folder.json", "a folder, not a file"},
        {"materials/typo.json", "colour"},
        {"../outside.json", "inside the content folder"},
        {Json::parse(R"({"blend": "glass"})"), "glass"},
        {Json::parse(R"({"texture": "textures/none.png"})"), "textures/none.png"},
        {42, "material file path or a material object"},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that errors[0] is this value's own first complaint and not one
        // left from the case before.
        errors.clear();
        Read(c.value);
        ASSERT_FALSE(errors.empty()) << c.value.dump();
        EXPECT_NE(errors[0].find(c.mentions), std::string::npos) << errors[0];
    }
}

TEST_F(ContentFiles, ObjectsAuthoredInContentDraw) {
    UseLibrary();
    auto spec = Json::parse(R"({"name": "Crate", "components": [
        {"type": "MeshFilter", "fields": {"mesh": "primitive:box"}},
        {"type": "MeshRenderer", "fields": {"material": "materials/brick.json"}},
        {"type": "ParticleSystem", "fields": {"startLifetime": [1, 2], "bursts": [{"time": 0, "count": 5}],
                                              "colorOverLifetime": ["#ffffff", "#ffffff00"]}}]})");
    // The order matters: the object is built with activation held back, then the work the context
    // deferred is run, and only then is the object activated, so its components start with their
    // fields filled in.
    engine.SuspendActivation();
    GameObject* o = library->BuildObject(spec, nullptr, &engine.activeScene(), ctx);
    engine.ResumeActivation();
    ctx.RunDeferred();
    ASSERT_TRUE(o);
    engine.ActivateBuilt(o);
    // The message after << is evaluated only when the check fails, and then errors has an entry to
    // show.
    EXPECT_TRUE(errors.empty()) << errors[0];
    // The primitive's name resolves to the shared mesh itself, not to a copy.
    EXPECT_EQ(o->GetComponent<MeshFilter>()->sharedMesh, Primitives::Get(PrimitiveType::Box));
    EXPECT_EQ(o->GetComponent<MeshRenderer>()->sharedMaterial()->path, "materials/brick.json");
    auto* ps = o->GetComponent<ParticleSystem>();
    // A pair of numbers in the file is read as a range: [1, 2] gives min 1 and max 2.
    EXPECT_EQ(ps->startLifetime.min, 1.0f);
    EXPECT_EQ(ps->startLifetime.max, 2.0f);
    ASSERT_EQ(ps->bursts.size(), 1u);
    EXPECT_EQ(ps->colorOverLifetime.size(), 2u);
}

TEST(MaterialProperties, ShaderNamesReachTheFields) {
    Material m;
    m.SetColor("_Color", Color::Red());
    EXPECT_EQ(m.color, Color::Red());
    // Both names reach the same field, so a colour set as _TintColor reads back as _Color.
    m.SetColor("_TintColor", Color::Blue());
    EXPECT_EQ(m.GetColor("_Color"), Color::Blue());
    m.SetColor("_EmissionColor", Color::Green());
    EXPECT_EQ(m.emissionColor, Color::Green());
    m.SetTextureOffset("_MainTex", {0.25f, 0});
    EXPECT_EQ(m.mainTextureOffset, Vector2(0.25f, 0));
    m.SetFloat("_Glossiness", 0.7f);
    EXPECT_TRUE(m.HasProperty("_Glossiness"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.7f);
    EXPECT_FALSE(m.HasProperty("_Nothing"));
    // Reading a property the material doesn't have gives black and does not fail.
    EXPECT_EQ(m.GetColor("_Nothing"), Color::Black());
}

TEST(TextureFiles, UnreadableImagesAreErrorsNotCrashes) {
    test::TempDir dir;
    test::WriteFile(dir / "junk.png", "this is not a picture");
    std::string error;
    EXPECT_EQ(Texture::Load((dir / "junk.png").string(), error), nullptr);
    EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
    EXPECT_EQ(Texture::Load((dir / "none.png").string(), error), nullptr);
    // No data at all is handled like unreadable data: a null result.
    EXPECT_EQ(Texture::Decode(nullptr, 0, error), nullptr);
}

// ---- glTF ----

void WriteBinary(const std::filesystem::path& file, const std::vector<float>& floats,
                 const std::vector<uint16_t>& shorts) {
    // Floats come first and indices follow without padding: 24 floats are 96 bytes and 6 indices
    // are 12, together the 108 bytes the model declares.
    std::string bytes(reinterpret_cast<const char*>(floats.data()), floats.size() * 4);
    bytes.append(reinterpret_cast<const char*>(shorts.data()), shorts.size() * 2);
    test::WriteFile(file, bytes);
}

// Two triangles facing +z (glTF's front), each with its own material, under a node moved along z.
std::string TwoTriangleModel(const std::string& bufferUri) {
    // Both primitives share accessors 0 and 1, the positions at byte 0 and the normals at byte 48.
    // Their indices sit in the second buffer view, 3 at byte 0 and 3 at byte 6. These offsets must
    // match what WriteBinary lays down.
    return R"({
  "asset": {"version": "2.0"},
  "scene": 0, "scenes": [{"nodes": [0]}],
  "nodes": [{"name": "Body", "mesh": 0, "translation": [0, 0, 2]}],
  "meshes": [{"name": "Hull", "primitives": [
      {"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": 0},
      {"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 3, "material": 1}]}],
  "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.4, 0.6, 1]}},
                {"name": "Glass", "alphaMode": "BLEND", "doubleSided": true, "emissiveFactor": [1, 0, 0]}],
  "buffers": [{"uri": ")" +
           bufferUri + R"(", "byteLength": 108}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 96},
                  {"buffer": 0, "byteOffset": 96, "byteLength": 12}],
  "accessors": [
    {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 4, "type": "VEC3",
     "min": [0, 0, 0], "max": [1, 1, 0]},
    {"bufferView": 0, "byteOffset": 48, "componentType": 5126, "count": 4, "type": "VEC3"},
    {"bufferView": 1, "byteOffset": 0, "componentType": 5123, "count": 3, "type": "SCALAR"},
    {"bufferView": 1, "byteOffset": 6, "componentType": 5123, "count": 3, "type": "SCALAR"}]
})";
}

TEST(Gltf, ModelBecomesOneMeshInOurFrame) {
    test::TempDir dir;
    // Four positions, then four normals, all facing +z.
    std::vector<float> data = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    WriteBinary(dir / "model.bin", data, {0, 1, 2, 1, 3, 2});
    test::WriteFile(dir / "model.gltf", TwoTriangleModel("model.bin"));
    std::string error;
    auto mesh = ImportGltf((dir / "model.gltf").string(), "", error);
    ASSERT_TRUE(mesh) << error;
    // Each primitive becomes a submesh of its own, so that it can keep its own material.
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->triangleCount(), 2);
    ASSERT_EQ(mesh->defaultMaterials.size(), 2u);
    EXPECT_EQ(mesh->defaultMaterials[0]->color, Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_TRUE(mesh->defaultMaterials[1]->transparent());
    EXPECT_TRUE(mesh->defaultMaterials[1]->doubleSided);
    EXPECT_EQ(mesh->defaultMaterials[1]->emissionColor, Color(1, 0, 0, 1));
    // Mirrored into a left-handed frame: z flips, and the front still matches the normal.
    EXPECT_NEAR(mesh->bounds().center.z, -2.0f, 1e-5f);
    for (const auto& v : mesh->vertices)
        EXPECT_EQ(v.normal, Vector3(0, 0, -1));
    const auto& v = mesh->vertices;
    const auto& i = mesh->indices;
    // Taken in the file's order, corners 0, 1, 2 span (1, 0, 0) and (0, 1, 0), whose cross product
    // points to +z. A negative z therefore shows that the winding was turned round along with the
    // mirroring.
    Vector3 face = Vector3::Cross(v[i[1]].position - v[i[0]].position, v[i[2]].position - v[i[0]].position);
    EXPECT_LT(face.z, 0.0f);

    // The second argument picks a part by name, here the mesh called Hull; the empty string used
    // above takes the whole model.
    auto part = ImportGltf((dir / "model.gltf").string(), "Hull", error);
    ASSERT_TRUE(part) << error;
    EXPECT_FALSE(ImportGltf((dir / "model.gltf").string(), "Wheel", error));
    EXPECT_NE(error.find("Wheel"), std::string::npos);
}

TEST(Gltf, FilesOutsideTheModelsFolderAreRefused) {
    test::TempDir dir;
    // The buffer has the full 108 bytes the model needs, so its place outside the model's folder
    // is the only reason left to refuse it.
    WriteBinary(dir / "secret.bin", std::vector<float>(24, 0), {0, 1, 2, 1, 3, 2});
    test::WriteFile(dir / "models/model.gltf", TwoTriangleModel("../secret.bin"));
    std::string error;
    EXPECT_FALSE(ImportGltf((dir / "models/model.gltf").string(), "", error));
    EXPECT_NE(error.find("outside"), std::string::npos) << error;
}

TEST(Gltf, TruncatedBuffersAreErrorsNotCrashes) {
    test::TempDir dir;
    // Just 12 bytes on disk, while the buffer views still ask for 96 and then 12 more.
    WriteBinary(dir / "short.bin", {0, 0, 0}, {});
    std::string model = TwoTriangleModel("short.bin");
    // The declared length is made to agree with the short file, so the views are what run past the
    // end. 17 is the length of the replaced text, and only the buffer's entry has the value 108.
    model.replace(model.find("\"byteLength\": 108"), 17, "\"byteLength\": 12");
    test::WriteFile(dir / "short.gltf", model);
    std::string error;
    EXPECT_FALSE(ImportGltf((dir / "short.gltf").string(), "", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(ImportGltf((dir / "none.glb").string(), "", error));
}

} // namespace
