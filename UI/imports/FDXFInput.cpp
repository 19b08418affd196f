#include "UI/imports/FDXFInput.h"

FDXFInput::FDXFInput(HWND ownerWindow, const std::string& filePath, PtBase* runDatabase)
    : owner(ownerWindow), path(filePath), database(runDatabase) {}

FDXFInput::~FDXFInput() = default;

bool FDXFInput::IsUsable() const {
    return area != nullptr;
}
int16 FDXFInput::Process(IProgressGauge*) {
    return 0;
}
void FDXFInput::MergeEntitiesInto(QZ_DATA_AREA*) {}
void FDXFInput::MergeBlocksInto(QZ_DATA_AREA*) {}
void FDXFInput::ClipToBoundary(const PolyWrapLL*) {}
void FDXFInput::Finish(QZ_DATA_AREA*, int32) {}
QZ_DATA_AREA* FDXFInput::DataArea() const {
    return area;
}
int16 FDXFInput::ReadAll() {
    return 0;
}
int16 FDXFInput::Relayer(QZ_ENTITY*) {
    return 0;
}
int16 FDXFInput::Convert(QZ_ENTITY*) {
    return 0;
}
int16 FDXFInput::Reject(QZ_ENTITY*) {
    return 0;
}
int16 FDXFInput::IsLayerOn(int16) const {
    return 1;
}

int16 PurgeLayerEntities(QZ_DATA_AREA*, const char*) {
    return 0;
}
int16 PurgeLayerBlocks(QZ_DATA_AREA*, const char*) {
    return 0;
}
int16 DeleteDxfObjects(PtBase*, IProgressGauge*) {
    return 0;
}
