/*
 * Registers the test components and ties the field names used in content to their members, so that
 * a key such as "count" in a component's JSON reaches Gadget::count.
 */
#include "Widgets.h"

#include "engine/serialize/Fields.h"
#include "engine/serialize/Template.h"

namespace test {

CONVOY_REGISTER(Gadget)
CONVOY_REGISTER(Plain)

void Gadget::Awake() { ++awakeCount; }

// Describes the elements of Gadget::stops, which are plain records and not components.
void Stop::Reflect(engine::RecordBuilder<Stop>& r) {
    r.Field("label", &Stop::label).Field("wait", &Stop::wait).Field("marker", &Stop::marker);
}

// awakeCount is left out on purpose of the tests: content cannot name it, so only Awake changes
// it.
void Gadget::Reflect(engine::TypeBuilder<Gadget>& t) {
    t.Field("count", &Gadget::count)
        .Field("speed", &Gadget::speed)
        .Field("armed", &Gadget::armed)
        .Field("title", &Gadget::title)
        .Field("mode", &Gadget::mode)
        .Field("offset", &Gadget::offset)
        .Field("turn", &Gadget::turn)
        .Field("tint", &Gadget::tint)
        .Field("mask", &Gadget::mask)
        .Field("numbers", &Gadget::numbers)
        .Field("stops", &Gadget::stops)
        .Field("target", &Gadget::target)
        .Field("anchor", &Gadget::anchor)
        .Field("partner", &Gadget::partner)
        .Field("crowd", &Gadget::crowd)
        .Field("spawn", &Gadget::spawn);
}

} // namespace test
