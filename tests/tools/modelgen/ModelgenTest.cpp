// Generated models as the game imports them: faces turned outwards, colours as authored, lamps
// glowing, and the committed files the same as what the generator makes today.

#include "Aircraft.h"
#include "Cars.h"
#include "GlbWriter.h"
#include "JsonText.h"
#include "Props.h"
#include "Town.h"
#include "Vans.h"
#include "engine/render/GltfImport.h"
#include "engine/render/Material.h"
#include "support/TestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace engine;
using namespace modelgen;

namespace {

// One model with its path below content/models and the glow strength it is encoded with.
struct Named {
    std::string file;
    ModelBuilder model;
    float glow;
};

// Gathers the models of all the generators in one list, used both for the winding test and for the
// comparison with the committed files. The glow strengths go into the encoded bytes, so a value
// changed here without regenerating the content makes the comparison fail.
std::vector<Named> AllModels() {
    std::vector<Named> out;
    for (const auto& k : CarKinds())
        out.push_back({"cars/" + k.file + ".glb", BuildCar(k), 1.6f});
    for (const auto& v : VanKinds())
        out.push_back({"vans/" + v.file + ".glb", BuildVan(v), 1.6f});
    for (const auto& piece : TownPieces())
        out.push_back({"town/" + piece.file + ".glb", piece.model, 1.2f});
    for (const auto& part : AircraftParts())
        out.push_back({"aircraft/" + part.file + ".glb", part.model, 1.6f});
    out.push_back({"cars/wheel.glb", BuildWheel(), 0});
    // Prop files already carry their extension, so none is added. The list is a temporary of this
    // loop, which lets the models be moved out.
    for (auto& p : PropModels())
        out.push_back({"props/" + p.file, std::move(p.model), p.glow});
    return out;
}

// Encodes the model, writes it to `dir` and imports it again, so tests see what the game would.
// The file is named after the model, and a second model of the same name replaces the first. A
// failure is recorded but does not stop the test, because a function that returns a value cannot
// use ASSERT; callers must check the result for null.
std::shared_ptr<Mesh> RoundTrip(const ModelBuilder& model, float glow, const test::TempDir& dir) {
    auto path = (dir.path() / (model.name + ".glb")).string();
    std::string error;
    EXPECT_TRUE(WriteFile(path, EncodeGlb(model, glow), error)) << error;
    auto mesh = ImportGltf(path, "", error);
    EXPECT_TRUE(mesh) << error;
    return mesh;
}

} // namespace

// A face whose winding disagrees with its normal would vanish or light wrongly in the game.
TEST(Modelgen, ImportedFacesWindOutwards) {
    test::TempDir dir;
    for (const auto& m : AllModels()) {
        SCOPED_TRACE(m.file);
        auto mesh = RoundTrip(m.model, m.glow, dir);
        ASSERT_TRUE(mesh);
        // Equal counts show that the import lost no triangle, so the winding check below covers
        // the whole model.
        ASSERT_EQ(mesh->triangleCount(), static_cast<int>(m.model.triangleCount()));
        int wrong = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const auto& a = mesh->vertices[mesh->indices[i]];
            const auto& b = mesh->vertices[mesh->indices[i + 1]];
            const auto& c = mesh->vertices[mesh->indices[i + 2]];
            // The cross product of two edges points to the side the winding faces. For a =
            // (0,0,0), b = (0,0,1), c = (1,0,0) it is (0,1,0), which agrees with a normal pointing
            // up. A triangle without area gives 0 and counts as wrong too.
            if (Vector3::Dot(Vector3::Cross(b.position - a.position, c.position - a.position), a.normal) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A box on its own: the top face looks up, in our frame, at the place it was built.
TEST(Modelgen, BoxKeepsItsPlaceAndColour) {
    test::TempDir dir;
    ModelBuilder box;
    box.name = "box";
    // Centre and size: this box spans y 1 to 3 and z 2 to 4, the glowing one z 4.5 to 5.5. The
    // checks below tell them apart by z > 4 and expect bounds from 2 to 5.5.
    box.Box({1, 2, 3}, {2, 2, 2}, Hex("#808080"));
    box.Box({0, 0, 5}, {1, 1, 1}, Hex("#ff2a18"), Surface::Glow);
    auto mesh = RoundTrip(box, 2.0f, dir);
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->subMeshCount(), 2);
    ASSERT_EQ(mesh->defaultMaterials.size(), 2u);
    // The painted surface comes first and must not glow. The second has full red and strength 2,
    // so a value above 1.5 shows that the strength survives the import without being cut to 1.
    EXPECT_EQ(mesh->defaultMaterials[0]->emissionColor, Color::Black());
    EXPECT_GT(mesh->defaultMaterials[1]->emissionColor.r, 1.5f);
    bool topFound = false;
    for (const auto& v : mesh->vertices) {
        if (v.normal.y > 0.99f && std::fabs(v.position.y - 3) < 1e-4f) {
            topFound = true;
            EXPECT_NEAR(v.position.z, 3, 1.0001f);
        }
        if (v.position.z > 4) {
            EXPECT_NEAR(v.color.r, 1.0f, 1.0f / 255);
            EXPECT_NEAR(v.color.g, 0x2a / 255.0f, 1.0f / 255);
        } else {
            EXPECT_NEAR(v.color.r, 0x80 / 255.0f, 1.0f / 255);
        }
    }
    EXPECT_TRUE(topFound);
    EXPECT_NEAR(mesh->bounds().Max().z, 5.5f, 1e-4f);
    EXPECT_NEAR(mesh->bounds().Min().z, 2.0f, 1e-4f);
}

// Cars stand on the ground, nose forward, lamps at the ends.
TEST(Modelgen, CarsStandOnTheGroundFacingForward) {
    for (const auto& k : CarKinds()) {
        SCOPED_TRACE(k.file);
        ModelBuilder m = BuildCar(k);
        // Only painted vertices count for the ground clearance.
        float low = 1e9f, front = -1e9f;
        for (const auto& v : m.vertices(Surface::Paint))
            low = std::min(low, v.position.y);
        float headZ = 0, tailZ = 0;
        for (const auto& v : m.vertices(Surface::Glow)) {
            front = std::max(front, v.position.z);
            // Lamps are known by colour alone: nearly white is a headlamp, strong red with little
            // green a tail lamp. A red such as #ff2a18 has green 0.16 and counts as a tail; an
            // orange with green 0.5 counts as neither.
            if (v.color.r > 0.95f && v.color.g > 0.9f && v.color.b > 0.7f) headZ = std::max(headZ, v.position.z);
            if (v.color.r > 0.95f && v.color.g < 0.3f) tailZ = std::min(tailZ, v.position.z);
        }
        EXPECT_GT(low, 0.05f); // the wheels carry it
        // For a car 4 m long the headlamps must reach past z = 1.9 and the tail lamps past -1.9.
        // Both maxima start at 0, so a car without lamps fails.
        EXPECT_GT(headZ, k.length * 0.5f - 0.1f);
        EXPECT_LT(tailZ, -k.length * 0.5f + 0.1f);
        auto t = CarTemplate(k);
        // This child sits one wheel radius above the ground, rounded to a thousandth: 0.3456
        // becomes 0.346.
        EXPECT_EQ(t["object"]["children"][1]["transform"]["position"][1].get<float>(),
                  std::round(k.wheelRadius * 1000) / 1000);
    }
}

TEST(Modelgen, CommittedFilesAreUpToDate) {
    for (const auto& k : CarKinds()) {
        SCOPED_TRACE(k.file + ": run modelgen on content/");
        EXPECT_EQ(test::ReadFile(test::SourceDir() / "content/templates/cars" / (k.file + ".json")),
                  towngen::JsonText(CarTemplate(k)));
    }
    for (const auto& m : AllModels()) {
        SCOPED_TRACE(m.file + ": run modelgen on content/");
        auto bytes = EncodeGlb(m.model, m.glow);
        std::string committed = test::ReadFile(test::SourceDir() / "content/models" / m.file);
        // Compared as a plain truth value, so a mismatch does not print two binary files.
        EXPECT_TRUE(committed == std::string(bytes.begin(), bytes.end()));
    }
}
