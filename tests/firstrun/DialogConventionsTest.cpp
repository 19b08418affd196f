// The dialog manager's conventions as the user meets them on the example: a field the dialog opens in has
// its text selected, so what the user types replaces it, and Escape cancels the dialog.
#include "FirstRunFixture.h"

#include "NOBJECT/FBarrier.h"
#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/FReceiver.h"
#include "SCRNENTY/FBarrierDesignScreenEntities.h"
#include "UI/dialogs/input/FSegContDialog.h"
#include "UI/views/FBarrierElevationView.h"
#include "UI/views/FQZDataBarrierDesign.h"
#include "platform/objdb/PtSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>

#include <algorithm>

namespace {

// The text of a field that has the focus: a line edit's, or an editable combo's.
QLineEdit* TextOf(QWidget* focus) {
    if (auto* combo = qobject_cast<QComboBox*>(focus))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(focus);
}

} // namespace

class DialogConventions : public FirstRunTest {
protected:
    // The client pixel of a world point in the plan.
    QPoint OnPlan(FPlanView* plan, float x, float y) {
        int16 sx = 0, sy = 0;
        EXPECT_TRUE(plan->WorldPointToScreen(MakeViewPoint(x, y), sx, sy));
        return {sx, sy};
    }
    // A world point of a run's object: its first point, or the middle of its first segment.
    static std::pair<float, float> Where(FPolylineObject* object, bool middle) {
        FPointOnDemandLSet* points = object->GetPointSet();
        FPoint* a = nullptr;
        FPoint* b = nullptr;
        EXPECT_EQ(points->Get(a, 0, PtFromStart), PtOK);
        if (middle) {
            EXPECT_EQ(points->Get(b, 1, PtFromStart), PtOK);
        }
        std::pair<float, float> at{a->x.value, a->y.value};
        if (b)
            at = {(a->x.value + b->x.value) / 2, (a->y.value + b->y.value) / 2};
        points->PutBack(a);
        if (b)
            points->PutBack(b);
        return at;
    }
    // Once the modal window the command opens has the focus in one of its fields, hands that field to act.
    void WithFocusedModal(int command, const std::function<void(QWidget& dialog, QWidget& field)>& act) {
        bool reached = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = nullptr;
            const bool focused = QTest::qWaitFor(
                [&] {
                    dialog = QApplication::activeModalWidget();
                    QWidget* focus = QApplication::focusWidget();
                    return dialog && focus && dialog->isAncestorOf(focus);
                },
                3000);
            if (!focused) {
                ADD_FAILURE() << "no field of a modal window has the focus after command " << command;
                if (dialog)
                    static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
                return;
            }
            reached = true;
            act(*dialog, *QApplication::focusWidget());
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the window stayed open";
                static_cast<QDialog*>(dialog)->done(QDialog::Rejected);
            }
        });
        Choose(command);
        EXPECT_TRUE(reached) << command;
    }
    std::vector<std::string> StoredDesignNames(FVEPDocument& run) {
        std::vector<std::string> names;
        PtAllSet<FBarrierDesign> designs(run.GetDatabase());
        for (int32 i = 0; i < designs.Count(); ++i) {
            FBarrierDesign* d = nullptr;
            EXPECT_EQ(designs.Get(d, i, PtFromStart), PtOK);
            if (!d)
                continue;
            names.emplace_back(d->name.c_str());
            designs.PutBack(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(DialogConventions, RememberAsWithATypedNameStoresExactlyThatName) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    FPlanView* plan = PlanOf(run);
    ASSERT_NE(plan, nullptr);
    PaintPlan(plan);

    // Barrier Analysis > New on the wall and a receiver behind it, picked with the mouse.
    FBarrier* wall = run->FindBarrierByName("NOISE WALL");
    FReceiver* receiver = run->FindReceiverByName("R01");
    ASSERT_TRUE(wall && receiver);
    const auto [wx, wy] = Where(wall, true);
    const auto [rx, ry] = Where(receiver, false);
    wall->Release();
    receiver->Release();
    QTest::mouseClick(plan, Qt::LeftButton, {}, OnPlan(plan, wx, wy));
    clock.Advance(300);
    QTest::mouseClick(plan, Qt::LeftButton, Qt::ShiftModifier, OnPlan(plan, rx, ry));
    clock.Advance(300);
    Choose(226);
    QApplication::processEvents();
    FBarrierElevationView* view = nullptr;
    for (TView* v : run->GetViews())
        if (auto* b = dynamic_cast<FBarrierElevationView*>(v))
            view = b;
    ASSERT_NE(view, nullptr) << (boxes.Count() ? boxes.Last().text : "");
    ASSERT_STREQ(view->GetDesign()->name.c_str(), "unsaved");
    view->UpdateWindow();

    // A segment picked on the wall's face, then Perturb Up.
    FBDBarrierScreenEntity* segment = nullptr;
    for (FScreenEntity* e : *view->DesignDrawing()->Entities())
        if (auto* s = dynamic_cast<FBDBarrierScreenEntity*>(e); s && !segment)
            segment = s;
    ASSERT_NE(segment, nullptr);
    const QZ_PNT_3D base = segment->StartPoint(), end = segment->EndPoint();
    const QZ_PNT_3D face{(base.x + end.x) / 2, (base.y + end.y) / 2,
                         base.z + 0.8 * (segment->StartTop().z.value - base.z)};
    int16 x = 0, y = 0;
    ASSERT_TRUE(view->WorldToScreen(face, x, y));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(x, y));
    clock.Advance(300);
    QApplication::processEvents();
    ASSERT_EQ(view->SelectionList().size(), 1u);
    Choose(248);
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");

    // Remember As opens on the current name; the user types a new one and presses Enter.
    std::string offered;
    WithFocusedModal(229, [&](QWidget&, QWidget& field) {
        QLineEdit* edit = TextOf(&field);
        ASSERT_NE(edit, nullptr);
        offered = edit->text().toStdString();
        QTest::keyClicks(&field, "High1");
        QTest::keyClick(&field, Qt::Key_Return);
    });
    EXPECT_EQ(offered, "unsaved");
    EXPECT_STREQ(view->GetDesign()->name.c_str(), "High1");
    EXPECT_EQ(StoredDesignNames(*run), (std::vector<std::string>{"High1", "Wall Heights"}));
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}

TEST_F(DialogConventions, TypingIntoAPrefilledFieldReachedAtTheStartOrByTabReplacesItsText) {
    FVEPDocument* run = OpenTheStartRuns();
    ASSERT_NE(run, nullptr);
    PaintPlan(PlanOf(run));
    // Each dialog and whether it opens in its first prefilled field or the user tabs to it.
    struct Prefilled {
        int command;
        const char* what;
        bool opensInIt;
    };
    const Prefilled dialogs[] = {
        {172, "Setup > Run Identification", true},
        {101, "Contours > Define Contour Levels", true},
        {150, "Setup > General", false},
        {297, "File > Set Print Scale", false},
    };
    // From the control that has the focus, Tab to the first text field that holds a text.
    const auto toPrefilled = [](QWidget* from, int& tabs) {
        QWidget* focus = from;
        for (tabs = 0; tabs < 12 && !(TextOf(focus) && !TextOf(focus)->text().isEmpty()); ++tabs) {
            QTest::keyClick(focus, Qt::Key_Tab);
            focus = QApplication::focusWidget();
        }
        return TextOf(focus) ? focus : nullptr;
    };
    // An input dialog, modeless: the page's name, prefilled with the first receiver's, reached by Tab.
    Choose(66);
    QApplication::processEvents();
    QMdiSubWindow* child = app->Frame()->GetClientWindow()->activeSubWindow();
    ASSERT_NE(child, nullptr);
    auto* input = dynamic_cast<FSegContDialog*>(child->widget());
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::focusWidget() && input->isAncestorOf(QApplication::focusWidget()); },
        3000))
        << "the dialog has the focus";
    int tabs = 0;
    QWidget* name = toPrefilled(QApplication::focusWidget(), tabs);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(TextOf(name)->text().toStdString(), input->GetObjectName());
    QTest::keyClicks(name, "North");
    EXPECT_EQ(TextOf(name)->text().toStdString(), "North");
    // Escape closes it as its Close button does, asking about the typed name first.
    boxes.Answer(IDNO);
    QTest::keyClick(name, Qt::Key_Escape);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (TView* v : run->GetViews())
        EXPECT_EQ(dynamic_cast<FSegContDialog*>(v), nullptr) << "Escape closed the input dialog";
    EXPECT_EQ(app->Frame()->GetClientWindow()->activeSubWindow(), PlanOf(run)->parentWidget());
    boxes.ClearRecord();

    for (const Prefilled& d : dialogs) {
        SCOPED_TRACE(d.what);
        WithFocusedModal(d.command, [&](QWidget& dialog, QWidget& opened) {
            int tabs = 0;
            QWidget* field = toPrefilled(&opened, tabs);
            ASSERT_NE(field, nullptr) << "a prefilled text field";
            EXPECT_EQ(tabs == 0, d.opensInIt) << tabs << " tabs";
            QTest::keyClicks(field, "7");
            EXPECT_EQ(TextOf(field)->text().toStdString(), "7");
            // Left with Tab and come back to with Shift+Tab: again typing replaces it.
            QTest::keyClick(field, Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            ASSERT_EQ(QApplication::focusWidget(), field);
            QTest::keyClicks(field, "8");
            EXPECT_EQ(TextOf(field)->text().toStdString(), "8");
            QTest::keyClick(field, Qt::Key_Escape);
            EXPECT_FALSE(dialog.isVisible()) << "Escape cancels";
        });
    }
    EXPECT_EQ(boxes.Count(), 0u) << (boxes.Count() ? boxes.Last().text : "");
}
