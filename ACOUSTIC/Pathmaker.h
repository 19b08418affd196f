#pragma once
// The propagation paths of one image geometry: chains of line-of-sight links from the source to the
// receiver through increasing deflection indices, without detours that the criterion rejects.

#include "ACOUSTIC/Deflection.h"

#include <memory>
#include <vector>

class Path {
public:
    // storage: room for n indices, owned by the caller.
    Path(int16* storage, int16 n);
    void Reset();
    void Validate() { valid = 1; }
    void Invalidate() { valid = 0; }
    // False when the path is full.
    bool Append(int16 index, float linkLength);
    void CopyFrom(const Path& other);

    int16 Count() const { return count; }
    int16 Index(int16 i) const { return indices[i]; }
    int16 Last() const { return count > 0 ? indices[count - 1] : int16{-1}; }
    float Length() const { return length; }
    int16 IsValid() const { return valid; }

private:
    int16* indices;
    int16 capacity;
    int16 count = 0;
    float length = 0.0f;
    int16 valid = 0;
};

class Pathmaker {
public:
    // The largest geometry whose every chain the table can hold (2^14 paths).
    static constexpr int16 LargestPointCount = 16;

    explicit Pathmaker(int16 n);
    Pathmaker(const Pathmaker&) = delete;
    Pathmaker& operator=(const Pathmaker&) = delete;

    // Becomes as a table newly made for n points, keeping the room it has.
    void Reshape(int16 n);
    void ResetAll();
    void Build(const std::vector<Deflection>& d);
    void ExtendAt(const std::vector<Deflection>& d, int16 a);
    void KeepComplete(int16 n);
    int16 RejectsTurn(const Path& p, const std::vector<Deflection>& d) const;

    int16 Used() const { return used; }
    int16 Capacity() const { return capacity; }
    const Path& PathAt(int16 i) const { return paths[static_cast<std::size_t>(i)]; }
    // 1 when a chain was refused because the table was full.
    int16 Overflowed() const { return overflowed; }

private:
    // The indices of every path in one block, so a table costs two allocations.
    std::vector<int16> indexStore;
    std::vector<Path> paths;
    int16 used = 0;
    int16 capacity = 0;
    int16 pointCount = 0;
    int16 overflowed = 0;
};
