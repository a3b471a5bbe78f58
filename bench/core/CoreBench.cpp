// Frame cost and scene load of the object model at the scale of a town.

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/serialize/ContentLibrary.h"
#include "engine/serialize/Fields.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// A deliberately small component, one multiply and one add per update, so that the timings mostly
// show the engine's own cost per object.
class Spinner : public Behaviour {
    CONVOY_COMPONENT(Spinner, Behaviour)
public:
    float speed = 90;
    float angle = 0;
    void Update() override { angle += speed * Time::DeltaTime(); }
    // Only speed can be set from scene data; angle is run-time state and is not listed.
    static void Reflect(TypeBuilder<Spinner>& t) { t.Field("speed", &Spinner::speed); }
};
CONVOY_REGISTER(Spinner)

std::filesystem::path WriteTown(int objects) {
    // The object count is part of the folder name, so towns of different sizes do not overwrite
    // each other.
    auto dir = std::filesystem::temp_directory_path() / ("convoy-bench-" + std::to_string(objects));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.json") << R"({"scenes": ["scenes/town.json"]})";
    nlohmann::json blocks = nlohmann::json::array();
    // Blocks of ten: a root with nine children, like a street of props.
    for (int b = 0; b < objects / 10; ++b) {
        nlohmann::json children = nlohmann::json::array();
        for (int c = 0; c < 9; ++c)
            children.push_back({{"name", "Prop"},
                                {"transform", {{"position", {c, 0, b}}}},
                                {"components", {{{"type", "Spinner"}, {"fields", {{"speed", 10 + c}}}}}}});
        // Each block adds one root and nine children, so 1000 objects give 100 blocks. A count
        // that is not a multiple of ten is rounded down: 1005 also gives 1000.
        blocks.push_back({{"name", "Block " + std::to_string(b)},
                          {"components", {{{"type", "Spinner"}}}},
                          {"children", children}});
    }
    std::ofstream(dir / "scenes/town.json") << nlohmann::json{{"objects", blocks}}.dump();
    return dir;
}

// Writing the town happens before the timed loop, so only LoadSceneNow is measured. Index 0 is the
// single scene listed in build.json.
void LoadScene(benchmark::State& state) {
    auto dir = WriteTown(static_cast<int>(state.range(0)));
    Engine engine;
    engine.SetSceneSource(std::make_unique<ContentLibrary>(dir));
    for (auto _ : state)
        engine.LoadSceneNow(0);
    state.counters["objects"] = static_cast<double>(engine.objects().size());
}
BENCHMARK(LoadScene)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void Frame(benchmark::State& state) {
    Engine engine;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        GameObject::Create("Prop")->AddComponent<Spinner>();
    // One untimed tick first, so that work done only on an object's first frame stays out of the
    // measurement.
    engine.Tick(1.0 / 60);
    for (auto _ : state)
        engine.Tick(1.0 / 60);
    // Counts one item per object per tick: 50 iterations over 1000 objects report 50000 items,
    // which makes throughput comparable across the three sizes.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(Frame)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
