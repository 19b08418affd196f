#pragma once
// The document bound to one run's object database.

#include "platform/docview/TDocument.h"
#include "platform/objdb/PtBase.h"

#include <cstdint>
#include <memory>
#include <string>

class FPoetDocument : public TDocument {
public:
    FPoetDocument(TDocManager& manager, TDocument* parent, const char* location = nullptr);
    ~FPoetDocument() override;

    bool InitDoc() override;
    bool Open(int mode, const char* path = nullptr) override;
    bool Close() override;
    bool IsOpen() override { return database->GetState() == PtBase::Open; }
    bool IsDirty() override;
    bool CanClose() override;

    // The master dictionary that qar.ini names, or nullptr after telling the user why not.
    PtDictionary* OpenMasterDictionary();
    // Whether the file system of the run's folder has at least bytesNeeded free; gives the free bytes and
    // the folder's mount point.
    bool CheckFreeSpace(std::int64_t bytesNeeded, std::int64_t& freeBytes, std::string& mountPoint);

    PtBase* GetDatabase() const { return database.get(); }
    const std::string& GetLocation() const { return location; }

private:
    std::string location;
    std::unique_ptr<PtBase> database;
    PtDictionary* dictionary = nullptr;
};
