#pragma once
// The base of the run's checks: one line per finding in a list view of the run, a cancellable progress
// gauge, the error count with its limit, the closing line, and the descriptions of objects and points in
// messages. Any check (the input check, the parallel-barrier check) can be built on it.

#include "CALCSND/debugstream.h"
#include "platform/base/FResourceString.h"
#include "platform/base/ProgressGauge.h"
#include "platform/base/WinTypes.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

class Float32Converter;
class FVEPDocument;
class FPoint;
class IDebugListView;
class FPolylineObject;
class FTrafficChoice;
class PtObject;

inline constexpr const char* kInputCheckFile = "..\\CALCSND\\INPUTCHK";
inline constexpr int16 kMaxCheckErrors = 50;
// Two coordinates are equal when |a - b| <= kCheckTolerance + |b| * kCheckTolerance.
inline constexpr double kCheckTolerance = 1e-7;

bool CheckEqual(double a, double b);
bool SamePlanPlace(const FPoint& a, const FPoint& b);
bool SamePlace(const FPoint& a, const FPoint& b);

const char* CheckTypeName(int16 typeCode);
// The type name of a run object's type code ("unknown" for anything else).
const char* CheckObjectTypeName(const PtObject* object);
const char* CheckVehicleName(int16 vehicleType);
const char* CheckDescriptorName(int16 descriptor);
// What follows the owner in "Bad traffic percentage: " for descriptor 1, 2 or 3 whose percentages add up to
// total: " volume=", the descriptor's name and the rule they break.
std::string CheckPercentageRule(int16 descriptor, int32 total);
// The point's name, or its number when the name is empty.
std::string CheckPointLabel(const FPoint* point);
// Whether a flow has vehicles under the descriptor, by the calculation's own volume rule.
bool CarriesTraffic(FTrafficChoice* traffic, int16 descriptor);

class FCheck {
public:
    // The list view comes from the installed list-view factory for the document (none: lines are dropped).
    FCheck(HWND parent, FVEPDocument& doc, const char* title);
    // The lines go to the given list (nullptr: dropped) instead.
    FCheck(HWND parent, FVEPDocument& doc, const char* title, IDebugListView* list);
    virtual ~FCheck();
    FCheck(const FCheck&) = delete;
    FCheck& operator=(const FCheck&) = delete;

    // Nonzero when the check stopped early.
    virtual int16 Run() = 0;

    // Writes the closing line; 1 when no error was found and the user did not cancel.
    int16 ShowResult();

    void RecordError();
    bool TooManyErrors() const { return errorCount >= kMaxCheckErrors; }
    bool UserBreak() const { return gauge && gauge->Result() == 2; }
    bool ShouldStop() const { return UserBreak() || TooManyErrors(); }

    // Creates the gauge: range 0 to 100, OK and Cancel disabled, empty texts, shown.
    void CreateGauge(const char* caption);
    // A pass begins: message, range 0 to count - 1, Cancel enabled.
    void BeginPass(unsigned messageId, int32 count);
    void BeginPass(const std::string& message, int32 count);
    // After each object of a pass; lets waiting messages run so that Cancel is seen.
    void StepPass(int32 done);

    // The flows of one traffic choice: repeated and undefined vehicles, a speed without volumes or volumes
    // without a speed per noise descriptor, percentages that do not add up to 100. describe writes the
    // flows' owner into each message. False after a reported database failure.
    bool CheckTrafficFlows(FTrafficChoice* traffic, uint16 definedVehicles,
                           const std::function<void()>& describe);

    // Message parts.
    std::ostream& Text(unsigned id);
    std::ostream& Object(const PtObject* object);
    std::ostream& ObjectPoint(const PtObject* object, const FPoint* point);
    std::ostream& PlainObjectPoint(const PtObject* object, const FPoint* point);
    // A distance in feet in the run's units: 2 decimals, a blank and the unit label.
    std::ostream& Distance(double feet);
    // A stored value in the run's units: the value, a blank and the unit label; "nan", "inf" or "-inf"
    // for a value that is not finite.
    std::ostream& Value(const Float32Converter& value);
    // Ends the line and counts the error.
    void EndError();
    void EndLine();

    int16 UnitSystem() const;
    const std::string& Title() const { return title; }
    int16 ErrorCount() const { return errorCount; }
    IProgressGauge* Gauge() const { return gauge.get(); }

protected:
    debugstream stream;
    std::unique_ptr<IProgressGauge> gauge;
    HWND parent;
    FResourceString strings;
    FVEPDocument& doc;
    int16 errorCount = 0;
    int16 errorFlag = 0;
    std::string title;
};
