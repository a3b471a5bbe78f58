/*
 * Checks the particle system by stepping it by hand and inspecting which particles are alive. The
 * fixture's Make() hands out a seeded system that is already playing; a test overrides its fields,
 * then drives it with Emit() and Simulate(), so no frame loop is involved. The later tests render
 * through RenderSystem instead and read the last RenderView, whose transparent draws and dynamic
 * vertices show what the particles turned into. A line strip is checked in the same way.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSystem.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

class Particles : public ::testing::Test {
protected:
    // Ten particles a second that live two seconds each keep the sums easy. The system is playing
    // on return, so tests that change the duration, looping or bursts call Play() again before
    // they step it.
    ParticleSystem* Make(uint32_t seed = 7) {
        auto* ps = GameObject::Create("Smoke")->AddComponent<ParticleSystem>();
        ps->randomSeed = seed;
        ps->startLifetime = 2.0f;
        ps->emissionRate = 10.0f;
        ps->Play();
        return ps;
    }
    Engine engine;
};

TEST_F(Particles, ContinuousEmissionFollowsTheRate) {
    struct Case {
        // The expected count is rate times seconds, rounded down: 10/s for 0.55 s is 5.5 and gives
        // 5, and 2.5/s for 1 s gives 2.
        float rate, seconds;
        int expected;
    } cases[] = {{10, 1.0f, 10}, {10, 0.55f, 5}, {30, 1.0f, 30}, {0, 1.0f, 0}, {2.5f, 1.0f, 2}};
    for (const Case& c : cases) {
        ParticleSystem* ps = Make();
        ps->emissionRate = c.rate;
        // Longer than the longest run in the table, so no particle dies before the count.
        ps->startLifetime = 10.0f;
        // At 10/s a step of 0.01 s earns a tenth of a particle, so the count is right only if
        // fractions carry over from step to step.
        for (int i = 0; i < 100; ++i)
            ps->Simulate(c.seconds / 100);
        EXPECT_EQ(ps->particleCount(), c.expected) << c.rate << "/s for " << c.seconds << " s";
    }
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
    ParticleSystem* ps = Make();
    ps->emissionRate = 0;
    ps->startLifetime = RandomRange(1.0f, 3.0f);
    // With 200 draws between 1 and 3 seconds, some fall in the lowest and highest tenth of the
    // range, which the 1.2 and 2.8 bounds rely on. Make()'s fixed seed keeps the draws repeatable.
    ps->Emit(200);
    float shortest = 10, longest = 0;
    for (const Particle& p : ps->particles()) {
        shortest = std::min(shortest, p.startLifetime);
        longest = std::max(longest, p.startLifetime);
    }
    EXPECT_GE(shortest, 1.0f);
    EXPECT_LE(longest, 3.0f);
    EXPECT_LT(shortest, 1.2f) << "the range is used";
    EXPECT_GT(longest, 2.8f);
    int alive = ps->particleCount();
    // Seven steps add up to 3.5 s, past the longest possible lifetime of 3 s, so nothing may be
    // left afterwards.
    for (float t = 0; t < 3.5f; t += 0.5f) {
        ps->Simulate(0.5f);
        EXPECT_LE(ps->particleCount(), alive) << "nothing new is emitted";
        alive = ps->particleCount();
        for (const Particle& p : ps->particles())
            EXPECT_GT(p.remainingLifetime, 0.0f);
    }
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, BurstsFireOncePerCycle) {
    ParticleSystem* ps = Make();
    ps->emissionRate = 0;
    ps->startLifetime = 100.0f;
    ps->duration = 1.0f;
    // Listed out of time order on purpose of the check at 0.1 s: the later entry, due at 0, must
    // fire while the first one waits.
    ps->bursts = {{0.5f, 7}, {0.0f, 3}};
    ps->Play();
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 10);
    ps->Simulate(0.3f);
    EXPECT_EQ(ps->particleCount(), 10) << "nothing more in the first cycle";
    ps->Simulate(2.0f); // two more cycles in one long step
    // The clock went from 0.9 s to 2.9 s and passed bursts at 1.0, 1.5, 2.0 and 2.5, so 10 + 2 *
    // (3 + 7) = 30. A fourth cycle would start at 3.0.
    EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(Particles, OneShotSystemsStopAfterTheirDuration) {
    ParticleSystem* ps = Make();
    ps->looping = false;
    ps->duration = 0.5f;
    // Particles born just before 0.5 s last until about 0.75 s. The check at 0.6 s therefore finds
    // emission over with particles left, and the one at 0.9 s finds none.
    ps->startLifetime = 0.25f;
    ps->Play();
    ps->Simulate(0.3f);
    EXPECT_TRUE(ps->isPlaying());
    ps->Simulate(0.3f);
    EXPECT_FALSE(ps->isPlaying()) << "emission ended with the duration";
    EXPECT_TRUE(ps->isAlive()) << "the last particles are still out";
    ps->Simulate(0.3f);
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, StopEndsEmissionAndEmitStillWorks) {
    ParticleSystem* ps = Make();
    ps->Simulate(0.5f);
    int before = ps->particleCount();
    ps->Stop();
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), before);
    ps->Emit(4);
    EXPECT_EQ(ps->particleCount(), before + 4);
    // Room for six above the earlier count, four of them taken, so two of the next hundred fit.
    ps->maxParticles = before + 6;
    ps->Emit(100);
    EXPECT_EQ(ps->particleCount(), before + 6) << "capped at maxParticles";
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, ASeedRepeatsTheSameParticles) {
    auto run = [this](uint32_t seed) {
        ParticleSystem* ps = Make(seed);
        ps->startSpeed = RandomRange(1, 5);
        ps->shapeAngle = 30;
        for (int i = 0; i < 30; ++i)
            ps->Simulate(1.0f / 30);
        // The lambda's deduced return type is a value, so each run keeps its own copy of the
        // particles.
        return ps->particles();
    };
    auto a = run(42), b = run(42), c = run(43);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_EQ(a[i].velocity, b[i].velocity);
    }
    EXPECT_NE(a[0].velocity, c[0].velocity);
}

TEST_F(Particles, GravityAndTheConeShapeTheMotion) {
    ParticleSystem* ps = Make();
    ps->emissionRate = 0;
    ps->startSpeed = 4.0f;
    ps->shapeAngle = 20.0f;
    ps->shapeRadius = 0.0f;
    ps->Emit(100);
    // Read before any Simulate() call, so these are launch velocities that gravity has not
    // touched.
    for (const Particle& p : ps->particles()) {
        EXPECT_NEAR(p.velocity.Magnitude(), 4.0f, 1e-3f);
        EXPECT_LE(Vector3::Angle(p.velocity, Vector3::Forward()), 20.0f + 1e-3f);
    }
    ps->gravityModifier = 1.0f;
    // With no spread the launch is straight along forward, which leaves gravity as the only source
    // of y: -9.81 * 1 s.
    ps->shapeAngle = 0;
    ps->Clear();
    ps->Emit(1);
    ps->Simulate(1.0f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, -9.81f, 1e-3f);
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAMovingEmitter) {
    ParticleSystem* ps = Make();
    ps->simulationSpace = SimulationSpace::World;
    ps->emissionRate = 0;
    // With no speed and no radius, the particle could leave (5, 0, 0) only by following the
    // emitter.
    ps->startSpeed = 0.0f;
    ps->shapeRadius = 0.0f;
    ps->transform().SetPosition({5, 0, 0});
    ps->Emit(1);
    ps->transform().SetPosition({50, 0, 0});
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particles()[0].position, Vector3(5, 0, 0));
}

TEST_F(Particles, ReadAndRewriteLiveParticles) {
    ParticleSystem* ps = Make();
    ps->emissionRate = 0;
    ps->Emit(5);
    std::vector<Particle> buffer(256);
    int n = ps->GetParticles(buffer);
    ASSERT_EQ(n, 5);
    for (int i = 0; i < n; ++i)
        buffer[static_cast<size_t>(i)].velocity = {0, 100, 0};
    buffer[0].remainingLifetime = 0; // killed by the caller
    // The span is cut to the n entries that were filled; the other 251 in the buffer are not live
    // particles.
    ps->SetParticles(std::span<const Particle>(buffer.data(), static_cast<size_t>(n)));
    EXPECT_EQ(ps->particleCount(), 4);
    // The entry at index 0 was the one killed, so a survivor is there now. All five got the same
    // velocity, so it does not matter which.
    EXPECT_EQ(ps->particles()[0].velocity, Vector3(0, 100, 0));
}

TEST_F(Particles, PlaysOnActivationAndDrawsCameraFacingQuads) {
    Draw2D::SetScreenSize({320, 240});
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -10});
    GameObject* fire = GameObject::Create("Fire");
    // Switched off before the component is added, so the seed and rate are in place when
    // activation starts playback.
    fire->SetActive(false);
    auto* ps = fire->AddComponent<ParticleSystem>();
    ps->randomSeed = 3;
    ps->emissionRate = 20;
    EXPECT_FALSE(ps->isPlaying());
    fire->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    engine.RunFrames(30);
    ASSERT_GT(ps->particleCount(), 0);
    const RenderView& v = RenderSystem::Get().lastFrame().views.at(0);
    ASSERT_EQ(v.transparent.size(), 1u);
    EXPECT_EQ(v.transparent[0].count, static_cast<uint32_t>(ps->particleCount() * 6));
    EXPECT_EQ(RenderSystem::Get().stats().particles, ps->particleCount());
    // Every quad lies in a plane facing the camera.
    for (size_t i = 0; i + 3 < v.dynamicVertices.size(); i += 4) {
        // Each quad has four vertices, and three corners are enough to find its plane. The fabs
        // below accepts a normal pointing either way.
        Vector3 a = v.dynamicVertices[i].position, b = v.dynamicVertices[i + 1].position,
                c = v.dynamicVertices[i + 2].position;
        Vector3 n = Vector3::Cross(b - a, c - a).Normalized();
        EXPECT_NEAR(std::fabs(Vector3::Dot(n, cam->transform().forward())), 1.0f, 1e-3f);
    }
}

// Two systems at one place: the one with the larger fudge is drawn first, behind the other,
// whichever way their particles happen to spread.
TEST_F(Particles, TheSortingFudgeKeepsASystemBehindAnotherAtTheSamePlace) {
    Draw2D::SetScreenSize({320, 240});
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -10});
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        auto* smoke = Make(seed);
        auto* fire = Make(seed + 100);
        smoke->emissionRate = fire->emissionRate = 40;
        smoke->sortingFudge = 3;
        engine.RunFrames(20);
        const RenderView& v = RenderSystem::Get().lastFrame().views.at(0);
        ASSERT_EQ(v.transparent.size(), 2u);
        EXPECT_EQ(v.transparent[0].count, static_cast<uint32_t>(smoke->particleCount() * 6)) << seed;
        EXPECT_GT(v.transparent[0].distance, v.transparent[1].distance) << seed;
        // Both go before the next seed, or their draws would break the count of two.
        Destroy(&smoke->gameObject());
        Destroy(&fire->gameObject());
    }
}

TEST(LineRendererTest, StripFacesTheCameraWithTaperedWidth) {
    Engine engine;
    Draw2D::SetScreenSize({320, 240});
    auto* cam = GameObject::Create("Camera")->AddComponent<Camera>();
    cam->transform().SetPosition({0, 0, -10});
    auto* line = GameObject::Create("Tracer")->AddComponent<LineRenderer>();
    line->SetPositions({{-2, 0, 0}, {0, 0, 0}, {2, 0, 0}});
    line->SetWidth(0.4f, 0.0f);
    RenderSystem::Get().RenderNow();
    const RenderView& v = RenderSystem::Get().lastFrame().views.at(0);
    // Two vertices for each of three points, and two triangles for each of two segments: 2 * 2 * 3
    // = 12 indices.
    ASSERT_EQ(v.dynamicVertices.size(), 6u);
    ASSERT_EQ(v.dynamicIndices.size(), 12u);
    EXPECT_NEAR(Vector3::Distance(v.dynamicVertices[0].position, v.dynamicVertices[1].position), 0.4f, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(v.dynamicVertices[4].position, v.dynamicVertices[5].position), 0.0f, 1e-4f);
    EXPECT_NEAR(v.dynamicVertices[0].position.z, 0.0f, 1e-4f) << "widened across the view, not along it";
    line->SetPosition(7, {0, 0, 0}); // out of range: ignored
    EXPECT_EQ(line->positionCount(), 3);
}

} // namespace
