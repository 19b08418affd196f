#pragma once
// The content of one Borelux-2.0 input file as read, before anything of it reaches the run, and the
// tokenizer that splits the file's lines.

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class FRoadway;
class FRoadPoint;
class FBarrier;
class FBarrierPoint;
class FReceiver;
class FPoint;
class FTrafficChoice;
class FRoadPortion;
class FRoadAdjustment;

class FBoreLink {
public:
    virtual ~FBoreLink() = default;
    FBoreLink* next = nullptr;
};

// A singly linked list that owns its elements.
class FBoreListBase {
public:
    FBoreListBase() = default;
    ~FBoreListBase() { DeleteAll(); }
    FBoreListBase(const FBoreListBase&) = delete;
    FBoreListBase& operator=(const FBoreListBase&) = delete;

    void Append(FBoreLink* link);
    int Count() const;
    // nullptr for a negative index or one past the end.
    FBoreLink* At(int index) const;
    void DeleteAll();
    FBoreLink* First() const { return first; }

private:
    FBoreLink* first = nullptr;
};

template <class T> class FBoreList : public FBoreListBase {
public:
    void Append(T* link) { FBoreListBase::Append(link); }
    T* At(int index) const { return static_cast<T*>(FBoreListBase::At(index)); }
    T* First() const { return static_cast<T*>(FBoreListBase::First()); }
    static T* Next(const T* link) { return static_cast<T*>(link->next); }
};

// Walks a list in order: for (T* r : Elements(list)) ...
template <class T> std::vector<T*> Elements(const FBoreList<T>& list) {
    std::vector<T*> out;
    for (T* r = list.First(); r; r = FBoreList<T>::Next(r))
        out.push_back(r);
    return out;
}

class FBorePoint : public FBoreLink {
public:
    std::string name;
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class FBoreRoadPoint : public FBorePoint {
public:
    FRoadPoint* roadPoint = nullptr;
};

class FBorePortion : public FBoreLink {
public:
    FRoadPortion* portion = nullptr;
};

class FBoreIndex : public FBoreLink {
public:
    explicit FBoreIndex(int16 i) : index(i) {}
    int16 index;
};

class FBoreAdjustReference : public FBoreLink {
public:
    FBoreAdjustReference(int16 road, float value) : roadIndex(road), factor(value) {}
    int16 roadIndex;
    float factor;
};

class FBoreAdjust : public FBoreLink {
public:
    FRoadAdjustment* adjustment = nullptr;
};

// z is the ground elevation.
class FBoreBarrierPoint : public FBorePoint {
public:
    float height = 0.0f;
    FBarrierPoint* barrierPoint = nullptr;
    FBoreList<FBorePortion> portions;
};

// z is the ground elevation; the height is in feet in either unit system.
class FBoreReceiver : public FBorePoint {
public:
    float height = 0.0f;
    FBoreList<FBoreAdjustReference> references;
    FBoreList<FBoreAdjust> adjustments;
    FReceiver* receiver = nullptr;
    FPoint* point = nullptr;
    // 0 not looked at, 1 in the stack being grouped, 2 finished.
    int16 groupState = 0;
};

// The vehicle types a roadway's traffic lines give: cars, medium trucks, heavy trucks.
inline constexpr int kBoreVehicleKinds = 3;

class FBoreRoad : public FBoreLink {
public:
    std::string name;
    int16 volume[kBoreVehicleKinds] = {0, 0, 0};
    int16 speed[kBoreVehicleKinds] = {0, 0, 0};
    int16 present[kBoreVehicleKinds] = {0, 0, 0};
    int16 hasTraffic = 0;
    FRoadway* roadway = nullptr;
    FTrafficChoice* traffic = nullptr;
    FBoreList<FBoreRoadPoint> points;
};

class FBoreBarrier : public FBoreLink {
public:
    std::string name;
    float perturbationIncrement = 0.0f;
    int16 perturbations = 0;
    FBoreList<FBoreBarrierPoint> points;
    FBoreList<FBoreIndex> roads;
    FBarrier* barrier = nullptr;
};

class FBoreFile {
public:
    std::string text;
    int16 metric = 0;
    FBoreList<FBoreRoad> roads;
    FBoreList<FBoreBarrier> barriers;
    FBoreList<FBoreReceiver> receivers;
    int16 hasShieldingFactors = 0;
    int16 hasStructures = 0;
};

// Splits a line in place. Blank, comma and tab separate tokens; a quoted text is one token with its
// trailing separators dropped.
class Tokenizer {
public:
    Tokenizer(const char* delimiters, const char* quotes) : delimiters(delimiters), quotes(quotes) {}

    void Tokenize(std::string& buffer);
    // Makes token n current; an index out of range leaves the current token.
    void GetToken(int n);
    void NextToken();
    bool IsToken(const char* text) const { return current == text; }
    int TokenCount() const { return int(tokens.size()); }
    const std::string& Current() const { return current; }
    // Token n, or the empty text.
    std::string Token(int n) const;
    // The token stands at the line's first character.
    bool AtColumnOne(int n) const;

private:
    struct Span {
        std::size_t start, length;
    };
    std::string delimiters, quotes;
    const std::string* buffer = nullptr;
    std::vector<Span> tokens;
    int index = 0;
    std::string current;
};
