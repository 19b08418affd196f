/*
 * Turns the results held in a database into text with one line per receiver, and text into a
 * 64-bit digest. The layout is itself compared: tests check digests against recorded figures and
 * look for the colon and for ":none", so a changed separator, field or order breaks them even when
 * the results are the same.
 */
#pragma once
// Every stored field of a run's results as text, floats as exact hex, for comparing runs to the last bit.

#include "CALCSND/geometry/FReceiverResults.h"
#include "NOBJECT/FReceiver.h"

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

// A float widens to double without loss, so two values print alike only if they are equal, and 0
// and -0 print differently.
inline std::string Hex(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

// FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64. The bytes are
// taken as unsigned so that characters above 127 do not depend on the sign of char.
inline std::uint64_t Fnv(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : text)
        h = (h ^ ch) * 1099511628211ull;
    return h;
}

// Every receiver in stored order with every stored field of its results, floats as exact hex.
inline std::string StoredResultsText(PtBase* db) {
    std::ostringstream out;
    PtAllSet<FReceiver> all(db);
    FReceiver* r = nullptr;
    // Any code other than PtOK ends the walk. Each receiver got is put back at the end of its
    // turn.
    for (int16 code = all.Get(r, 0, PtFromStart); code == PtOK; code = all.Get(r, 1, PtFromCurrent)) {
        PtString name;
        r->GetName(&name);
        out << name.c_str() << ':';
        FReceiverResults* results = nullptr;
        if (r->results.HasTarget() && r->results.LoadTarget(results) == PtOK && results) {
            out << results->invalid << ' ' << Hex(results->noBarrierEnergy) << ' '
                << Hex(results->withBarrierEnergy) << ' ' << Hex(results->unperturbedEnergy);
            for (float e : results->vehicleEnergy)
                out << ' ' << Hex(e);
            FPerturbVectorResult* record = nullptr;
            for (int16 c = results->perturbResults.Get(record, 0, PtFromStart); c == PtOK;
                 c = results->perturbResults.Get(record, 1, PtFromCurrent)) {
                // The class id tells kinds of record apart; a second point is written only for
                // records that have one.
                out << " [" << record->ClassInfo()->id << ' ' << record->barrier.TargetId() << ' '
                    << record->barrierPoint.TargetId();
                if (FBarrierPointOnDemand* second = record->GetSecondBarrierPoint())
                    out << ' ' << second->TargetId();
                for (float l : record->levels)
                    out << ' ' << Hex(l);
                out << ']';
                results->perturbResults.PutBack(record);
            }
            r->results.UnloadTarget();
        } else {
            out << "none";
        }
        out << '\n';
        all.PutBack(r);
    }
    return out.str();
}
