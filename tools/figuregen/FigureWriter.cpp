/*
 * Turns figures, clips and outfits into JSON and writes them below the content folder. WriteAll
 * drives everything: it saves the shared clips first, then for each outfit the figure template, a
 * ragdoll variant if asked for, and the materials. FigureTemplate builds the root object and lets
 * PartObject recurse through the parts. Files refer to each other by path, so the names used in a
 * reference and in writing the file come from the same helpers and folder constants.
 */
#include "FigureWriter.h"

#include <cctype>
#include <cstdio>
#include <fstream>

namespace figures {

namespace {

using Json = nlohmann::json;

Json Vec(engine::Vector3 v) { return Json::array({v.x, v.y, v.z}); }

std::string Hex(engine::Color c) {
    // Clamping keeps each channel to two hex digits, so the text always fits the 8 bytes: '#', six
    // digits and the terminator. Adding 0.5 rounds to nearest: 0.17 gives 43.35, then 43, written
    // "2b".
    auto byte = [](float v) { return static_cast<int>(engine::Mathf::Clamp01(v) * 255.0f + 0.5f); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// PartObject refers to a material by this name and Materials files it under the same one. A part's
// role must therefore be one of the five that Materials lists.
std::string MaterialFile(const Outfit& o, const std::string& role) { return o.name + "-" + role + ".mat"; }

std::string DisplayName(const std::string& stem) {
    std::string s = stem;
    bool up = true;
    for (char& c : s) {
        if (c == '-') {
            c = ' ';
            up = true;
        } else if (up) {
            // The cast to unsigned char is needed because toupper is undefined for negative char
            // values.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            up = false;
        }
    }
    return s;
}

// A part of a figure that can go limp: a kinematic body (the animation poses it) on the layer casts
// pass through, its box the collider, joined to the part above it.
Json RagdollComponents(const Part& p) {
    Json body = {{"type", "Rigidbody"},
                 {"fields",
                  {{"mass", MassOf(p)},
                   {"isKinematic", true},
                   {"drag", 0.05},
                   {"angularDrag", 0.8},
                   {"interpolation", 1}}}}; // shown between steps: a smooth fall at any frame rate
    Json comps = Json::array(
        {{{"type", "BoxCollider"}, {"fields", {{"center", Vec(p.centre)}, {"size", Vec(p.size)}}}}, body});
    // The pelvis has no parent to be joined to, so it gets only a collider and a body.
    if (p.parent.empty()) return comps;
    const RagdollJoint j = JointOf(p);
    // The reference is the parent's name, which PartObject writes as that object's id. A part's
    // parent must therefore be a ragdoll body itself; hair can be left out because nothing hangs
    // from it.
    Json fields = {{"connectedBody", {{"ref", p.parent}, {"component", "Rigidbody"}}}, {"axis", Vec(j.axis)}};
    if (j.hinge) {
        fields["useLimits"] = true;
        fields["minAngle"] = j.minAngle;
        fields["maxAngle"] = j.maxAngle;
        comps.push_back({{"type", "HingeJoint"}, {"fields", fields}});
    } else {
        // The cones from JointOf twist about the y axis, so z is at a right angle to it.
        fields["swingAxis"] = Vec({0, 0, 1});
        fields["swingSpan1"] = j.swingForward;
        fields["swingSpan2"] = j.swingSide;
        fields["twistSpan"] = j.twist;
        comps.push_back({{"type", "ConeTwistJoint"}, {"fields", fields}});
    }
    return comps;
}

Json PartObject(const Figure& f, const Part& p, bool ragdoll) {
    // The size goes on this child and not on the part itself, since a scale on the part would be
    // inherited by every part below it and distort their joints and boxes.
    Json box = {{"name", "Box"},
                {"transform", {{"position", Vec(p.centre)}, {"scale", Vec(p.size)}}},
                {"components", Json::array({{{"type", "MeshFilter"}, {"fields", {{"mesh", "primitive:box"}}}},
                                            {{"type", "MeshRenderer"},
                                             {"fields",
                                              {{"material", std::string(TemplateFolder) + "/materials/" +
                                                                MaterialFile(f.outfit, p.material)}}}}})}};
    Json children = Json::array({box});
    // Children are found by parent name, so a part whose chain of parents does not lead to the
    // starting part is not written.
    for (const Part& c : f.parts)
        if (c.parent == p.name) children.push_back(PartObject(f, c, ragdoll));
    Json part = {{"name", p.name}, {"transform", {{"position", Vec(p.joint)}}}, {"children", children}};
    if (ragdoll && IsRagdollBody(p)) {
        part["id"] = p.name;
        part["layer"] = "Ignore Raycast";
        part["components"] = RagdollComponents(p);
    }
    return part;
}

bool Write(const std::filesystem::path& file, const Json& j, std::string& error) {
    std::error_code ec;
    // A failure here is not reported on its own; if the folder is missing, opening the file fails
    // and sets the error.
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file);
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    out << j.dump(1) << "\n";
    return static_cast<bool>(out);
}

} // namespace

Json ClipJson(const Figure& f, const Clip& clip) {
    Json tracks = Json::array();
    for (const Track& t : clip.tracks) {
        Json keys = Json::array();
        for (const Key& k : t.keys)
            keys.push_back(Json::array({k.time, Vec(k.value)}));
        // In walk, the left thigh's path is "Pelvis/Upper Leg L" and its second key is [0.25,
        // [-25, 0, 0]].
        tracks.push_back(
            {{"path", f.PathOf(t.part)}, {"property", t.position ? "position" : "rotation"}, {"keys", keys}});
    }
    return {{"name", clip.name}, {"wrapMode", clip.wrapMode}, {"length", clip.length}, {"tracks", tracks}};
}

Json FigureTemplate(const Figure& f, const std::vector<Clip>& clips, bool ragdoll) {
    Json paths = Json::array();
    for (const Clip& c : clips)
        paths.push_back(std::string(ClipFolder) + "/" + FileStem(c.name) + ".clip");
    // A height of 1.85 m gives about 1.028. Scaling only the root keeps local joint positions the
    // same for everyone, which lets one set of clips fit all figures.
    const float k = f.outfit.height / 1.8f;
    Json root = {
        {"name", DisplayName(f.outfit.name) + " Figure"},
        {"transform", {{"scale", Json::array({k, k, k})}}},
        {"components",
         Json::array({{{"type", "Animation"},
                       {"fields", {{"clip", paths[0]}, {"clips", paths}, {"playAutomatically", true}}}}})},
        {"children", Json::array({PartObject(f, f.parts.front(), ragdoll)})}};
    return {{"object", root}};
}

std::map<std::string, Json> Materials(const Outfit& o) {
    return {{MaterialFile(o, "skin"), {{"color", Hex(o.skin)}}},
            {MaterialFile(o, "top"), {{"color", Hex(o.top)}}},
            {MaterialFile(o, "legs"), {{"color", Hex(o.legs)}}},
            {MaterialFile(o, "shoes"), {{"color", Hex(o.shoes)}}},
            {MaterialFile(o, "hair"), {{"color", Hex(o.hair)}}}};
}

bool WriteAll(const std::filesystem::path& root, std::string& error) {
    const auto& clips = StandardClips();
    // Any outfit would do here, because clip paths depend only on part names and parents, which
    // Build makes the same for each.
    const Figure standard = Build(Cast().front());
    for (const Clip& c : clips)
        if (!Write(root / ClipFolder / (FileStem(c.name) + ".clip"), ClipJson(standard, c), error))
            return false;
    for (const Outfit& o : Cast()) {
        const Figure f = Build(o);
        if (!Write(root / TemplateFolder / (o.name + ".json"), FigureTemplate(f, clips), error)) return false;
        // The ragdoll variant shares the clips and materials of the plain figure, so only its
        // template is written separately.
        if (o.ragdoll &&
            !Write(root / TemplateFolder / (o.name + "-ragdoll.json"), FigureTemplate(f, clips, true), error))
            return false;
        for (const auto& [file, mat] : Materials(o))
            if (!Write(root / TemplateFolder / "materials" / file, mat, error)) return false;
    }
    return true;
}

} // namespace figures
