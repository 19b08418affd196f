/*
 * Pairs each of the five result tables' names with its view class and adds a hidden template for
 * each to the document manager. All five share the same file pattern and document type and differ
 * only in name and view class.
 */
#include "TABLES/results/ResultTableTemplates.h"

#include "TABLES/results/FBarrierDetailsTable.h"
#include "TABLES/results/FBarrierSegmentDetailsTable.h"
#include "TABLES/results/FSoundResultsByBarrierTable.h"
#include "TABLES/results/FSoundResultsByReceiverTable.h"
#include "TABLES/results/FSoundResultsByVehicleTable.h"
#include "UI/shell/FViewTemplates.h"
#include "platform/docview/TDocManager.h"

#include <memory>
#include <utility>

void RegisterSoundResultTableTemplates(TDocManager& manager) {
    const std::pair<const char*, FViewClass> tables[] = {
        {kBarrierDetailsTableName, ViewClassOf<FBarrierDetailsTable>()},
        {kBarrierSegmentDetailsTableName, ViewClassOf<FBarrierSegmentDetailsTable>()},
        {kSoundLevelsTableName, ViewClassOf<FSoundResultsByReceiverTable>()},
        {kDiagnosisByBarrierTableName, ViewClassOf<FSoundResultsByBarrierTable>()},
        {kDiagnosisByVehicleTableName, ViewClassOf<FSoundResultsByVehicleTable>()},
    };
    // A description the manager already knows is passed over, so an earlier registration stands
    // and is not doubled.
    for (const auto& [description, viewClass] : tables)
        if (!manager.FindTemplate(description))
            manager.AddTemplate(
                std::make_unique<FVEPViewTemplate>(description, "*", "RUN", kHiddenTemplate, viewClass));
}
