#pragma once
// The templates of the sound levels, diagnosis and barrier-description tables, registered on the run
// document type under their descriptions, so that the Tables menu and the barrier-design view open them.

class TDocManager;

void RegisterSoundResultTableTemplates(TDocManager& manager);
