/*
 * Registers Probe with its operations by name, and writes Blink as a coroutine that journals
 * before and after one frame.
 */
#include "Probe.h"

namespace test {

CONVOY_REGISTER(Probe)

void Probe::Reflect(engine::TypeBuilder<Probe>& t) {
    t.Operation("Ping", &Probe::Ping);
    t.Operation("PingWith", &Probe::PingWith);
    t.Operation("Blink", &Probe::Blink);
}

engine::Sequence Probe::Blink() {
    Journal().push_back(label + ".Blink on");
    co_await engine::NextFrame();
    Journal().push_back(label + ".Blink off");
}

} // namespace test
