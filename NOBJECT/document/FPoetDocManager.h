#pragma once
// The document manager for runs: a run is a folder holding objects.dat and objects.idx.

#include "platform/docview/TDocManager.h"

#include <cstdint>
#include <string>

class FPoetDocManager : public TDocManager {
public:
    explicit FPoetDocManager(int mode);
    ~FPoetDocManager() override;

    bool FlushDoc(TDocument& doc) override;
    void CmFileNew() override;
    void CmFileOpen() override;
    void CmFileSave() override;
    void CmFileSaveAs() override;
    int SelectDocPath(TDocTemplate** templates, int count, char* path, int buflen, long flags,
                      bool save) override;
    int SelectViewType(TDocTemplate** templates, int count) override;
    int PostDocError(TDocument& doc, unsigned id, unsigned style) override;
    // Every run opened or made joins the recent runs that File > Open offers.
    void DocumentCreated(TDocument& doc) override;

    // The File > Save enabler.
    bool CanSave() const;

    void SetSavePrompt(std::uint32_t messageId, uint16_t buttons) {
        savePromptId = messageId;
        savePromptButtons = buttons;
    }
    std::uint32_t SavePromptId() const { return savePromptId; }
    uint16_t SavePromptButtons() const { return savePromptButtons; }

    // The disk-space timer's handler; also run at once after New, Open and Save As.
    void CheckDiskSpace(unsigned timerId);
    unsigned TimerId() const { return timerId; }

private:
    unsigned timerId = 0;
    // The caption of the next Save dialog for a run's folder: New names a new run, the others save one.
    const char* saveCaption = "Save Run As";
    std::uint32_t savePromptId;
    uint16_t savePromptButtons;
};

// Run files and the free space the disk check asks for.
inline constexpr const char* kRunDataFile = "objects.dat";
inline constexpr const char* kRunIndexFile = "objects.idx";
inline constexpr std::int64_t kDiskSpaceThreshold = 10240000;
inline constexpr unsigned kDiskSpaceTimerMs = 60000;
