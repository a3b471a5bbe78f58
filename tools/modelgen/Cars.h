#pragma once

#include "ModelBuilder.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace modelgen {

enum class CarShape { Sedan, Hatchback, Pickup, Suv, BoxVan };

// One kind of car: its proportions, its colours and what it carries.
struct CarKind {
    std::string file;  // "robber-sedan": models/cars/<file>.glb and templates/cars/<file>.json
    std::string title; // the object's name
    std::string role;  // "robbers" or "traffic", for the README
    std::string note;  // what a player sees, for the README
    CarShape shape = CarShape::Sedan;
    float length = 4.5f, width = 1.85f, roof = 1.45f;
    float wheelRadius = 0.33f, wheelBase = 2.7f;
    Color paint, accent, glass, trim;
    bool stripes = false, spoiler = false, bullBar = false, roofSign = false, checkers = false,
         roofRack = false, rollBar = false;
};

std::vector<CarKind> CarKinds();
ModelBuilder BuildCar(const CarKind& kind);
// A tyre with its hub: radius 1 across y and z, 1 wide along x; templates scale it to the car.
ModelBuilder BuildWheel();
// The car's object template: the body model, four wheels the vehicle code can find by id, a collider.
nlohmann::ordered_json CarTemplate(const CarKind& kind);
std::string CarsReadme(const std::vector<CarKind>& kinds);

} // namespace modelgen
