#include "ACOUSTIC/HGroundZoneList.h"

#include "ACOUSTIC/AcousticModel.h"
#include "ACOUSTIC/HLegCrossing.h"
#include "NOBJECT/FGroundZone.h"
#include "NOBJECT/FTreeZone.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// A new zone goes before the first zone that is not below it, so before any zone with an equal first end.
// While no first end is NaN the list is sorted and a binary search finds that place; a NaN end breaks the
// ordering, and from then on the list is searched from its front.
template <class List> auto PlaceOf(List& zones, bool& ordered, const HPoint& key) {
    auto below = [](const auto& zone, const HPoint& p) { return zone->firstCrossing.p1 < p; };
    auto it = zones.begin();
    if (ordered)
        it = std::lower_bound(zones.begin(), zones.end(), key, below);
    else
        while (it != zones.end() && below(*it, key))
            ++it;
    if (std::isnan(key.x) || std::isnan(key.y))
        ordered = false;
    return it;
}

template <class List, class Zone> void InsertSorted(List& zones, bool& ordered, std::unique_ptr<Zone> zone) {
    const auto it = PlaceOf(zones, ordered, zone->firstCrossing.p1);
    zones.insert(it, std::move(zone));
}

// The zones of a file, all with the same first end, as if inserted one at a time in read order: each goes
// to the same place, before the one read just before it.
template <class List, class Zone>
void InsertAllSorted(List& zones, bool& ordered, std::vector<std::unique_ptr<Zone>> read) {
    if (read.empty())
        return;
    const auto it = PlaceOf(zones, ordered, read.front()->firstCrossing.p1);
    zones.insert(it, std::make_move_iterator(read.rbegin()), std::make_move_iterator(read.rend()));
}

bool SameWord(const std::string& word, const char* keyword) {
    std::string upper(word);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == keyword;
}

// Calls add() for each line whose first word is the keyword and which carries three numbers; other
// lines, comments and malformed zone lines are skipped. False when the file cannot be opened.
template <class Add> bool ReadZoneLines(const std::string& fileName, const char* keyword, Add add) {
    std::ifstream in(fileName);
    if (!in)
        return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > 255)
            line.resize(255);
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || !SameWord(first, keyword))
            continue;
        double a, b, c;
        if (!(words >> a >> b >> c))
            continue;
        add(c);
    }
    return true;
}

} // namespace

// -------------------------------------------------------------------------------------------------
// HGroundZoneList

int16 HGroundZoneList::Flush() {
    zones.clear();
    ordered = true;
    status = 2;
    return 1;
}

void HGroundZoneList::Insert(std::unique_ptr<HVGGroundZone> zone) {
    InsertSorted(zones, ordered, std::move(zone));
}

void HGroundZoneList::AddGroundZone(const HLegCrossing& crossing, float legLength) {
    const std::string name = CrossedObjectName(crossing);
    const float x = crossing.FromBase() * legLength;
    const float y = crossing.Zground() * FeetToMetres;
    const HPoint P(x, y);
    const auto* zone = dynamic_cast<const FGroundZone*>(crossing.CrossedObject());
    const float value = zone ? static_cast<float>(zone->flowResistivity) : 0.0f;
    Insert(std::make_unique<HVGGroundZone>(value, name, HSegment(P, P), HSegment()));
    if (AcousticTrace)
        *AcousticTrace << "End AddGroundZone() " << name << std::endl;
}

int16 HGroundZoneList::HasZoneNamed(const std::string& name) const {
    for (const auto& zone : zones)
        if (zone->zoneName == name)
            return 1;
    return 0;
}

namespace {

// Whether the first count crossings pair from the end backwards, by name, each pair still open.
bool PairsFromTheEnd(const std::vector<HVGGroundZone*>& z, int count) {
    for (int i = count - 1; i >= 1; i -= 2)
        if (!z[i] || !z[i - 1] || z[i - 1]->IsClosed() || z[i]->zoneName != z[i - 1]->zoneName)
            return false;
    return true;
}

// Beyond the end of any leg (m).
constexpr float BeyondTheLeg = 1.0e6f;

} // namespace

int16 HGroundZoneList::Pair() {
    const int n = static_cast<int>(zones.size());
    if (n < 1) {
        status = 2;
        return status;
    }
    std::vector<HVGGroundZone*> z;
    for (const auto& zone : zones)
        z.push_back(zone.get());
    // A receiver on a zone's boundary, reached through the zone, leaves the zone's entry as the last
    // crossing with no crossing beyond the receiver to close it: the zone holds the end of the leg.
    int count = n;
    if (!PairsFromTheEnd(z, n) && n >= 2 && z[n - 1] && z[n - 2] && !z[n - 1]->IsClosed() &&
        z[n - 1]->zoneName != z[n - 2]->zoneName && PairsFromTheEnd(z, n - 1)) {
        count = n - 1;
        z[n - 1]->SetSecondCrossing(HSegment(HPoint(BeyondTheLeg, 0.0f), HPoint(BeyondTheLeg, 5.0f)));
    }
    status = 1;
    int i = count - 1;
    while (i >= 1 && status == 1) {
        if (!z[i] || !z[i - 1] || z[i - 1]->IsClosed() || z[i]->zoneName != z[i - 1]->zoneName) {
            status = 0;
        } else {
            z[i - 1]->SetSecondCrossing(z[i]->firstCrossing);
            zones[std::size_t(i)].reset();
            z[i] = nullptr;
        }
        i -= 2;
    }
    // The paired second crossings leave the list in one pass.
    std::erase_if(zones, [](const auto& zone) { return !zone; });
    if (i == 0 && status == 1) {
        // An odd count: the first crossing closes a zone that holds the start of the leg.
        z[0]->SetSecondCrossing(HSegment(HPoint(-0.01f, 0.0f), HPoint(-0.01f, 5.0f)));
        z[0]->SwapCrossings();
        // Its new first end may lie beyond the next zone's (a leg that crosses before its start).
        if (zones.size() > 1 && zones[1]->firstCrossing.p1 < zones[0]->firstCrossing.p1)
            ordered = false;
    }
    return status;
}

void HGroundZoneList::Print() const {
    if (!AcousticTrace)
        return;
    for (const auto& zone : zones)
        *AcousticTrace << static_cast<const HVGZone3D&>(*zone) << std::endl;
}

int16 HGroundZoneList::ReadFile(const std::string& fileName) {
    // The third number would give an impedance, which nothing keeps.
    std::vector<std::unique_ptr<HVGGroundZone>> read;
    const bool opened = ReadZoneLines(fileName, "GROUNDZONE", [&read](double) {
        read.push_back(std::make_unique<HVGGroundZone>(0.0f, std::string(), HSegment(), HSegment()));
        if (AcousticTrace)
            *AcousticTrace << "Adding Ground Zone\n";
    });
    if (!opened)
        return 0;
    InsertAllSorted(zones, ordered, std::move(read));
    status = Pair();
    return 1;
}

// -------------------------------------------------------------------------------------------------
// HTreeZoneList

int16 HTreeZoneList::Flush() {
    zones.clear();
    ordered = true;
    status = 2;
    return 1;
}

void HTreeZoneList::Insert(std::unique_ptr<HVGTreeZone> zone) {
    InsertSorted(zones, ordered, std::move(zone));
}

void HTreeZoneList::AddTreeZone(const HLegCrossing& crossing, float legLength) {
    const std::string name = CrossedObjectName(crossing);
    const float x = crossing.FromBase() * legLength;
    const HSegment boundary(HPoint(x, 1.0e-30f), HPoint(x, crossing.Ztop() * FeetToMetres));
    if (HasZoneNamed(name)) {
        HVGTreeZone* last = LastZone();
        if (last && last->zoneName == name && !last->IsClosed()) {
            if (AcousticTrace)
                *AcousticTrace << name << " Was appended to previous zone" << std::endl;
            last->SetSecondCrossing(boundary);
        }
    } else {
        const auto* zone = dynamic_cast<const FTreeZone*>(crossing.CrossedObject());
        const float height = zone ? zone->averageHeight.value * FeetToMetres : 0.0f;
        Insert(std::make_unique<HVGTreeZone>(height, name, boundary, HSegment()));
    }
    if (AcousticTrace)
        *AcousticTrace << "End AddTreeZone()" << name << std::endl;
}

int16 HTreeZoneList::HasZoneNamed(const std::string& name) const {
    for (const auto& zone : zones)
        if (zone->zoneName == name)
            return 1;
    return 0;
}

int16 HTreeZoneList::Validate() {
    status = 1;
    for (const auto& zone : zones)
        if (!zone->IsClosed()) {
            status = 2;
            return 2;
        }
    return 1;
}

long double HTreeZoneList::LengthInside(const HSegment& path) const {
    if (status == 2)
        return 0.0L;
    long double total = 0.0L;
    for (const auto& zone : zones)
        total += zone->LengthInside(path);
    return total;
}

void HTreeZoneList::Print() const {
    if (!AcousticTrace)
        return;
    for (const auto& zone : zones)
        *AcousticTrace << static_cast<const HVGZone3D&>(*zone) << std::endl;
}

int16 HTreeZoneList::ReadFile(const std::string& fileName) {
    std::vector<std::unique_ptr<HVGTreeZone>> read;
    const bool opened = ReadZoneLines(fileName, "TREEZONE", [&read](double) {
        read.push_back(std::make_unique<HVGTreeZone>(0.0f, std::string(), HSegment(), HSegment()));
    });
    if (!opened)
        return 0;
    InsertAllSorted(zones, ordered, std::move(read));
    status = Validate();
    return 1;
}
