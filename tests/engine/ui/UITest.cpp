/*
 * Registers Receiver and its methods by name, so that UI bindings can call them, and formats the
 * floats it records.
 */
#include "UITest.h"

#include "engine/serialize/Fields.h"

#include <sstream>

namespace test {

CONVOY_REGISTER(Receiver)

void Receiver::Reflect(engine::TypeBuilder<Receiver>& t) {
    t.Operation("Ping", &Receiver::Ping);
    t.Operation("SetFlag", &Receiver::SetFlag);
    t.Operation("SetCount", &Receiver::SetCount);
    t.Operation("SetAmount", &Receiver::SetAmount);
    t.Operation("SetLabel", &Receiver::SetLabel);
    t.Operation("SetTarget", &Receiver::SetTarget);
    t.Operation("Chosen", &Receiver::Chosen);
}

// A stream writes 0.5 as "0.5", where std::to_string would give "0.500000".
std::string Receiver::Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

} // namespace test
