#pragma once
// Calculate > Sound Levels: the guarded command and the driver that evaluates every receiver of a run
// without results and stores its energies with the receiver.

#include "platform/base/WinTypes.h"

#include <functional>
#include <string>
#include <vector>

class FVEPDocument;
class IProgressGauge;
class PtBase;
class PtAllSetBase;
class FPoint;
class FPolylineObject;

// View notification sent when a sound calculation has ended normally.
inline constexpr int vnSoundLevelsCalculated = 70;

// Refuses a second calculation while one runs, traps floating-point faults and reports how many receivers
// they invalidated. Always 0.
int16 CalculateSoundLevels(HWND window, FVEPDocument& doc);
// invalidated, when given, receives a line for each receiver a fault invalidated: its name and the fault.
// uncut, when given, receives a line for each receiver invalidated because one of its cuts could not be
// evaluated: its name and why.
void RunSoundCalculation(HWND window, FVEPDocument& doc, int16& invalidCount,
                         std::vector<std::string>* invalidated = nullptr,
                         std::vector<std::string>* uncut = nullptr);
// True while a sound calculation or contour command runs in this process.
bool SoundCalculationBusy();
// Claims the process-wide calculation flag for its lifetime, unless another calculation holds it.
class FCalculationBusy {
public:
    FCalculationBusy();
    ~FCalculationBusy();
    FCalculationBusy(const FCalculationBusy&) = delete;
    FCalculationBusy& operator=(const FCalculationBusy&) = delete;
    bool Acquired() const { return acquired; }

private:
    bool acquired;
};

int16 HasEnoughRoadwaysAndReceivers(FVEPDocument& doc);
// 0, or the first database error (reported), after which every old result is kept.
int16 RemovePreviousResults(FVEPDocument& doc, IProgressGauge* gauge);
int16 DeleteRunTimeRecords(PtBase* database);
// The intermediate records a calculation kept in memory stay in the database's identity map until the run
// is closed unless they are deleted: this deletes those that no one holds any more. Deleting one lets go of
// the records it held, so the walk is made again until none is left.
void ReleaseRunTimeRecords(PtBase* database);
void AppendIfRoom(char* buffer, int size, const char* text);

// Called inside the guarded region right after each attenuation evaluation, with the index of the
// receiver; lets tests raise a floating-point fault where the model would. None by default.
void SetAttenuationProbe(std::function<void(int receiverIndex)> probe);

// The first tree (ground) zone whose outline holds the point (found 1) or has it on its edge (found 2),
// held for the caller; none (found 0) otherwise.
void FindTreeZoneAt(PtBase* database, const FPoint* point, int16& found, FPolylineObject*& zone);
void FindGroundZoneAt(PtBase* database, const FPoint* point, int16& found, FPolylineObject*& zone);
