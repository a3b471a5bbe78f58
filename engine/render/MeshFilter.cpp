/*
 * Registers MeshFilter and exposes its sharedMesh as the field "mesh".
 */
#include "engine/render/MeshFilter.h"

#include "engine/serialize/Fields.h"

namespace engine {

CONVOY_REGISTER(MeshFilter)

void MeshFilter::Reflect(TypeBuilder<MeshFilter>& t) { t.Field("mesh", &MeshFilter::sharedMesh); }

} // namespace engine
