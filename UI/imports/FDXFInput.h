#pragma once
// The DXF import pipeline: a DXF file is read into a drawing-kit data area of its own, filtered entity by
// entity (rejected, relayered, converted into run objects) and merged into the drawing.

#include "cadkit/qz_database.h"
#include "cadkit/qz_entity.h"
#include "platform/base/WinTypes.h"

#include <string>

class PtBase;
class PolyWrapLL;
class IProgressGauge;

class FDXFInput {
public:
    FDXFInput(HWND owner, const std::string& path, PtBase* database);
    virtual ~FDXFInput();
    FDXFInput(const FDXFInput&) = delete;
    FDXFInput& operator=(const FDXFInput&) = delete;

    bool IsUsable() const;
    // 1 when the whole file was filtered, 0 cancelled or unusable.
    int16 Process(IProgressGauge* gauge);
    void MergeEntitiesInto(QZ_DATA_AREA* drawing);
    void MergeBlocksInto(QZ_DATA_AREA* drawing);
    // Nothing when boundary is null.
    void ClipToBoundary(const PolyWrapLL* boundary);
    virtual void Finish(QZ_DATA_AREA* drawing, int32 entityCountBefore);
    QZ_DATA_AREA* DataArea() const;

protected:
    virtual int16 ReadAll();
    virtual int16 Relayer(QZ_ENTITY* entity);
    virtual int16 Convert(QZ_ENTITY* entity);
    virtual int16 Reject(QZ_ENTITY* entity);
    virtual int16 IsLayerOn(int16 layer) const;

    HWND owner = nullptr;
    std::string path;
    PtBase* database = nullptr;
    QZ_DATA_AREA* area = nullptr;
};

class FDXFFileImport : public FDXFInput {
public:
    using FDXFInput::FDXFInput;
};

class FDXFWallpaperImport : public FDXFInput {
public:
    using FDXFInput::FDXFInput;
};

class FDXFContourImport : public FDXFInput {
public:
    using FDXFInput::FDXFInput;
};

// 1 when any entity was deleted.
int16 PurgeLayerEntities(QZ_DATA_AREA* drawing, const char* layer);
int16 PurgeLayerBlocks(QZ_DATA_AREA* drawing, const char* layer);
// 0 or the first database code.
int16 DeleteDxfObjects(PtBase* database, IProgressGauge* gauge);
