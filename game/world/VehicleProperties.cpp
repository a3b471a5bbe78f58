/*
 * Binds the members of the roster records to the names they are serialized under.
 */
#include "game/world/VehicleProperties.h"

#include "engine/serialize/Fields.h"

namespace game {

// Saved data is matched by these strings, so renaming one cuts existing data off from its member.
void VehicleProperties::Reflect(engine::RecordBuilder<VehicleProperties>& r) {
    r.Field("m_playerName", &VehicleProperties::m_playerName);
    r.Field("VehicleObject", &VehicleProperties::VehicleObject);
    r.Field("relatedUIs", &VehicleProperties::relatedUIs);
    r.Field("isPressureBrake", &VehicleProperties::isPressureBrake);
}

void LevelCharacters::Reflect(engine::RecordBuilder<LevelCharacters>& r) {
    r.Field("m_playerName", &LevelCharacters::m_playerName);
}

} // namespace game
