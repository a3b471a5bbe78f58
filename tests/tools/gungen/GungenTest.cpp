// The gun models: each imports, sits with its grip at the origin and its barrel along +z ending at
// its muzzle, and the committed files are what the generator makes today.

#include "GlbWriter.h"
#include "Guns.h"
#include "engine/render/GltfImport.h"
#include "engine/render/Mesh.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

TEST(Gungen, EachGunPointsAlongZUpToItsMuzzle) {
    test::TempDir dir;
    for (const gungen::GunKind& k : gungen::GunKinds()) {
        modelgen::ModelBuilder m = k.build();
        auto path = (dir.path() / (k.file + ".glb")).string();
        std::string error;
        ASSERT_TRUE(modelgen::WriteFile(path, modelgen::EncodeGlb(m, 0), error)) << error;
        auto mesh = ImportGltf(path, "", error);
        ASSERT_TRUE(mesh) << k.file << ": " << error;
        Bounds b = mesh->bounds();
        EXPECT_LT(m.triangleCount(), 400u) << k.file << " stays low-poly";
        if (k.file == "grenade") continue; // thrown, not aimed down a barrel
        EXPECT_GT(b.Size().z, b.Size().x) << k.file << " is longer than it is wide";
        // The muzzle is at the front of the model, within a couple of centimetres.
        EXPECT_NEAR(b.Max().z, k.muzzle.z, 0.03f) << k.file;
        EXPECT_LE(b.Min().x, 0.0f) << k.file;
        EXPECT_GE(b.Max().x, 0.0f) << k.file;
    }
}

TEST(Gungen, CommittedFilesAreUpToDate) {
    for (const gungen::GunKind& k : gungen::GunKinds()) {
        auto bytes = modelgen::EncodeGlb(k.build(), 0);
        std::string committed = test::ReadFile(test::SourceDir() / "content/models/weapons" / (k.file + ".glb"));
        EXPECT_TRUE(committed == std::string(bytes.begin(), bytes.end()))
            << k.file << ": run gungen content and commit the models";
    }
}

} // namespace
