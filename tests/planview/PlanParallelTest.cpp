// The plan view's Parallel Barriers commands with the program's own parallel-barrier view.

#include "PlanViewFixture.h"

#include "NOBJECT/EMDesign.h"
#include "UI/dialogs/FDesignPickers.h"
#include "UI/parallel/FParallelBarrierView.h"
#include "UI/parallel/FParallelViews.h"
#include "platform/gui/TDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

class PlanParallel : public PlanViewTest {
protected:
    void SetUp() override {
        InstallParallelBarrierViews();
        PlanViewTest::SetUp();
        ASSERT_NE(NewRun("site"), nullptr);
    }
};

TEST_F(PlanParallel, OpenShowsTheChosenDesignInAParallelBarrierView) {
    auto* design = new EMDesign;
    design->SetName("Cut 1");
    ASSERT_EQ(design->AssignToDatabase(doc->GetDatabase()), PtOK);
    ASSERT_EQ(design->Store(3), PtOK);
    design->Release();
    QTimer::singleShot(0, [] {
        auto* d = dynamic_cast<TDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->ControlAs<QLineEdit>(IDC_DESIGN_NAME)->setText("Cut 1");
        QTest::mouseClick(d->ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    });
    Choose(260);
    EXPECT_EQ(boxes.Count(), 0u);
    FParallelBarrierView* shown = nullptr;
    for (TView* v : doc->GetViews())
        if (auto* p = dynamic_cast<FParallelBarrierView*>(v))
            shown = p;
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetDesign(), nullptr);
    PtString name;
    shown->GetDesign()->GetName(&name);
    EXPECT_STREQ(name.c_str(), "Cut 1");
}

} // namespace
