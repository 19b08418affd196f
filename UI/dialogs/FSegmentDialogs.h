#pragma once
// Two small questions of the graphical input views' Edit menu. Subdivide Segment asks how one segment is to
// be divided: into a number of segments, or into segments of a length. Combine Two Objects asks for the
// joined object's name and the object it takes its other values from. Neither changes the run.

#include "NOBJECT/Float32Converter.h"
#include "platform/gui/TDialog.h"

#include <memory>
#include <string>

class FFloat32EditConverter;
class FPoint;
class FPolylineObject;
class FVEPDocument;

inline constexpr int IDD_SUBDIVIDE_SEGMENT = 25791;
inline constexpr int IDD_COMBINE_OBJECTS = 25792;

enum FSubDivideSegmentControl {
    IDC_BY_COUNT = 302,
    IDC_SEGMENT_COUNT = 303,
    IDC_CURRENT_LENGTH = 304,
    IDC_BY_LENGTH = 305,
    IDC_RESULT_LENGTH = 306,
    IDC_RESULT_LENGTH_LABEL = 307,
    IDC_SEGMENT_NAME = 309,
    IDC_CURRENT_LENGTH_LABEL = 310,
};

enum FCombineObjectsControl {
    IDC_COMBINED_NAME = 315,
    IDC_DEFAULTS_FIRST = 316,
    IDC_DEFAULTS_SECOND = 317,
};

class FSubDivideSegmentDialog : public TDialog {
public:
    // segmentLength in feet. count and length are set to -1 at once; after OK exactly one is set: the
    // count (0 to 99), or the length of the resulting segments in feet.
    FSubDivideSegmentDialog(QWidget* parent, FVEPDocument& doc, FPolylineObject* object, FPoint* startPoint,
                            double segmentLength, int16& count, double& length,
                            int resourceId = IDD_SUBDIVIDE_SEGMENT);
    ~FSubDivideSegmentDialog() override;
    void SetupWindow() override;
    void EvCommand(int id) override;
    bool CanClose() override;

private:
    void ByCount(bool byCount);

    FVEPDocument& doc;
    FPolylineObject* object;
    FPoint* startPoint;
    double segmentLength;
    int16& count;
    double& length;
    std::unique_ptr<FFloat32EditConverter> resultLength;
    Float32MetersFeet half;
    int16 helpUsed = 0;
};

class FCombineObjectsDialog : public TDialog {
public:
    // chosen is set to none at once; after OK it is first or second, and name the edit's text (at most 48
    // characters).
    FCombineObjectsDialog(QWidget* parent, FPolylineObject* first, FPolylineObject* second,
                          FPolylineObject*& chosen, std::string& name, int resourceId = IDD_COMBINE_OBJECTS);
    void SetupWindow() override;
    void EvCommand(int id) override;
    bool CanClose() override;

private:
    FPolylineObject* first;
    FPolylineObject* second;
    FPolylineObject*& chosen;
    std::string& name;
    int16 helpUsed = 0;
};
