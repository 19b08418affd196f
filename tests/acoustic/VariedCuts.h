#pragma once
// A table of cuts of every kind the path model meets, each ending at a receiver: flat ground, walls,
// terrain, a building row, a ground zone, a tree zone and a reflecting wall.

#include "CutObjects.h"

#include <cctype>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// The cuts' objects: a building row of 60 %, a soft ground zone and a 30 ft tree zone.
struct VariedCutObjects : CutObjects {
    VariedCutObjects() {
        row.buildingPercentage = 60;
        zone.flowResistivity = 150;
        wood.averageHeight.value = 30.0f;
    }
};

struct VariedCut {
    const char* name;
    int16 groundType;
    // Whether the cut has inner points whose links an image keeps.
    bool keeps;
    void (*make)(VariedCutObjects&, SourceCut&);
};

inline void PrintTo(const VariedCut& c, std::ostream* os) {
    *os << c.name;
}

// Each cut ends at a receiver; all of them are evaluated for the three source heights.
inline const VariedCut VariedCuts[] = {
    // Source and receiver alone: every link leaves the source.
    {"flat pavement", 0, false,
     [](VariedCutObjects& o, SourceCut& c) { c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f); }},
    // The pavement's edge is a point of the lawn's ground line.
    {"flat lawn", 4, true,
     [](VariedCutObjects& o, SourceCut& c) { c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f); }},
    {"wall", 4, true,
     [](VariedCutObjects& o, SourceCut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.5f, 0, 12.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
    // A low wall below the line of sight is the near point: the upper bands are a second pass.
    {"low wall below the line of sight", 4, true,
     [](VariedCutObjects& o, SourceCut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.5f, 0, 6.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 8.0f);
     }},
    {"two walls", 4, true,
     [](VariedCutObjects& o, SourceCut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.3f, 0, 10.0f);
         c.Add(&o.secondWall, &o.secondWallPoint, 0.7f, 0, 14.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
    {"terrain", 4, true,
     [](VariedCutObjects& o, SourceCut& c) {
         c.Add(&o.terrain, nullptr, 0.2f, 1.0f, 1.0f);
         c.Add(&o.terrain, nullptr, 0.35f, 3.0f, 3.0f);
         c.Add(&o.terrain, nullptr, 0.65f, 2.0f, 2.0f);
         c.Add(&o.terrain, nullptr, 0.8f, 4.0f, 4.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 4.0f, 9.0f);
     }},
    {"terrain and a building row", 4, true,
     [](VariedCutObjects& o, SourceCut& c) {
         c.Add(&o.terrain, nullptr, 0.3f, 0, 0);
         c.Add(&o.row, nullptr, 0.5f, 1.0f, 30.0f);
         c.Add(&o.terrain, nullptr, 0.7f, 2.0f, 2.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 2.0f, 7.0f);
     }},
    {"soft ground zone behind a wall over pavement", 0, true,
     [](VariedCutObjects& o, SourceCut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.2f, 0, 8.0f);
         c.Add(&o.zone, nullptr, 0.3f, 0, 0);
         c.Add(&o.zone, nullptr, 0.6f, 0, 0);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
    {"tree zone behind a wall", 4, true,
     [](VariedCutObjects& o, SourceCut& c) {
         c.Add(&o.wall, &o.wallPoint, 0.25f, 0, 10.0f);
         c.Add(&o.wood, nullptr, 0.4f, 0, 0);
         c.Add(&o.wood, nullptr, 0.8f, 0, 0);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
    // The reflecting wall across the leg makes the image geometries of its face.
    {"reflecting wall", 4, true,
     [](VariedCutObjects& o, SourceCut& c) {
         c.reflectingObject = &o.reflector;
         c.reflectingPoint = &o.reflectorPoint;
         c.Add(&o.reflector, &o.reflectorPoint, 0.6f, 0, 15.0f);
         c.Add(&o.receiver, nullptr, 1.0f, 0, 5.0f);
     }},
};

// The case's name with only its letters and digits, for a test's name.
inline std::string VariedCutName(const ::testing::TestParamInfo<VariedCut>& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
}
