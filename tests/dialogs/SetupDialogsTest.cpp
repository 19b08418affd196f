// The Setup dialogs given through their menu commands on a run of the shell, driven as a user would.

#include "UI/dialogs/FEditConverter.h"
#include "UI/dialogs/FPreferencesDialogs.h"

#include "NOBJECT/FGroundZone.h"
#include "ui/shell/ShellRunFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Records the Setup notifications and the discarding of results with the run's unit system at the moment
// each arrives; on 37 it can
// hold unapplied edits and ask about them as an input dialog does.
class RecordingView : public TView {
public:
    explicit RecordingView(FVEPDocument& doc) : TView(doc), run(doc) {}
    const char* GetViewName() override { return "Roadway Input"; }
    // Recorded codes are noted as they arrive and then answered false. Only commit, revert and a
    // Cancel in the edit question are answered true.
    bool HandleNotification(int code, std::intptr_t item) override {
        // The unit system is read when the notification comes in, not when the test looks at the
        // list, so a test can tell which notifications came before the switch and which after.
        if (code == vnPreferencesChanged || code == vnUnitsChanged || code == vnUnitsChanging ||
            code == vnResultsDiscarded)
            seen.push_back({code, run.GetUnitSystem()});
        if (code == vnObjectEditQuery && holdsEdits) {
            auto* query = reinterpret_cast<ObjectEditQueryStruct*>(item);
            char text[300];
            std::snprintf(text, sizeof text,
                          "You have un-Applied changes in Input Dialog \"%s\".  Apply These Changes?",
                          "Roadway Input : site");
            EXPECT_EQ(query->messageId, 25619u);
            // Cancel keeps the edits, so the view still answers.
            return MessageBox(nullptr, text, "Roadway Input", MB_YESNOCANCEL | MB_ICONQUESTION) == IDCANCEL;
        }
        return code == vnCommit || code == vnRevert;
    }
    FVEPDocument& run;
    // While this is off, an edit query falls through to the last return and is answered false
    // without a question, so tests that don't set it see no box from the view.
    bool holdsEdits = false;
    // Pairs of notification code and unit system (1 metric, 0 English) in order of arrival. A test
    // that opens several dialogs clears it between them when it compares each one alone.
    std::vector<std::pair<int, int16>> seen;
};

// Each test gets a new run named "site" with a RecordingView on it. A test opens a dialog with
// Run, works it with Click, Type and Pick, then compares what Stored reads back with what the view
// and the recorded boxes saw.
class SetupDialogsTest : public ShellRunTest {
protected:
    void SetUp() override {
        // The base class has to set up first, since the lines below already use app.
        ShellRunTest::SetUp();
        // 150 opens General, 172 Run Identification and 149 Default Input Objects; all three go
        // through the same RunSetupDialog.
        for (int id : {150, 172, 149})
            app->SetSetupDialog(id, RunSetupDialog);
        run = NewRun("site");
        // The view takes the run by reference, so a missing run has to stop the setup here.
        ASSERT_NE(run, nullptr);
        view = new RecordingView(*run);
    }

    // Gives the command; act runs in the modal dialog it opens. The dialog must be closed by act.
    template <class D> void Run(int command, const std::function<void(D&)>& act) {
        bool ran = false;
        // Queued before the command is given, because Choose does not return until the modal
        // dialog closes. The dialog's own event loop then fires the timer and act runs inside it.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
            // Also fails when the command opened a dialog of another type, as the cast then gives
            // null. The assertion leaves just this lambda, and ran stays false for the check
            // below.
            ASSERT_NE(dialog, nullptr);
            ran = true;
            act(*dialog);
            // A failed assertion inside act returns early and can skip the click that closes the
            // dialog. Without this the modal loop would go on and the test would hang instead of
            // failing.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the dialog stayed open";
                dialog->done(IDCANCEL);
            }
        });
        Choose(command);
        EXPECT_TRUE(ran);
    }
    // Any box the button raises comes up and is answered before this returns, so a test that wants
    // a certain answer must set it with boxes.Answer before the click.
    static void Click(TDialog& dialog, int id) {
        QTest::mouseClick(dialog.ControlAs<QPushButton>(id), Qt::LeftButton);
    }
    // setText puts the whole text in at once without key events, so it can enter values that
    // typing might refuse, such as 70000 for the humidity. The test of refused keys sends real key
    // clicks instead.
    static void Type(TDialog& dialog, int id, const char* text) {
        auto* edit = dialog.ControlAs<QLineEdit>(id);
        edit->selectAll();
        edit->setText(text);
    }
    static void Pick(TDialog& dialog, int id, const char* entry) {
        auto* list = dialog.ControlAs<QComboBox>(id);
        // The match is exact and case-sensitive and gives the first entry with that text, or -1
        // when there is none. With two entries of the same name the upper one is chosen.
        const int at = list->findText(entry);
        ASSERT_GE(at, 0) << entry;
        list->setCurrentIndex(at);
    }
    // Rereading overwrites the fields in memory, so what the caller compares is what the database
    // holds. The caller owes the returned object one Release.
    FPreferences* Stored() {
        FPreferences* p = run->GetPreferences();
        EXPECT_NE(p, nullptr);
        EXPECT_EQ(run->GetDatabase()->Reread(p), PtOK);
        return p;
    }
    // A stored object of the run named name, made by the preferences' factory.
    template <class T> void AddNamed(T* object, const char* name) {
        object->SetName(name);
        // The object must belong to the database before it can be stored there. The assertions
        // need a void function, so callers that must stop on a failure wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(object->AssignToDatabase(run->GetDatabase()), PtOK);
        ASSERT_EQ(object->Store(3), PtOK);
        // Gives up the caller's reference, so the pointer passed in must not be used afterwards;
        // the stored object is found again by name.
        object->Release();
    }

    FVEPDocument* run = nullptr;
    RecordingView* view = nullptr;
};

TEST_F(SetupDialogsTest, GeneralShowsTheSubsourceHeightInEachUnitAndCancelRestores) {
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "General");
        EXPECT_EQ(d.GetDlgItemText(IDC_UNITS), "Metric");
        // The height is kept in feet: 11.48 ft / 3.28084 = 3.499 m, shown as 3.50.
        EXPECT_EQ(d.GetDlgItemText(IDC_SUBSOURCE_HEIGHT), "3.50");
        EXPECT_EQ(d.GetDlgItemText(IDC_SUBSOURCE_LABEL), "Subsource Height (m):");
        EXPECT_EQ(d.GetDlgItemText(IDC_DISTANCE_LIMIT), "150.00");
        EXPECT_EQ(d.GetDlgItemText(IDC_TEMPERATURE), "20");
        EXPECT_EQ(d.GetDlgItemText(IDC_TEMPERATURE_LABEL), "Temp. (deg C):");
        EXPECT_EQ(d.GetDlgItemText(IDC_HUMIDITY), "50");
        EXPECT_EQ(d.GetDlgItemText(IDC_TRAFFIC_ENTRY), "LAeq1h Hourly");
        EXPECT_EQ(d.GetDlgItemText(IDC_GROUND_TYPE), "Lawn");
        ASSERT_EQ(d.ControlAs<QComboBox>(IDC_GROUND_TYPE)->count(), 8);
        EXPECT_EQ(d.ControlAs<QComboBox>(IDC_GROUND_TYPE)->itemText(7).toStdString(), "Powder Snow");
        // Typed before the units change, to show that the switch converts the fields with a unit
        // and keeps an edit in the others.
        Type(d, IDC_HUMIDITY, "65");
        Pick(d, IDC_UNITS, "English");
        EXPECT_EQ(d.GetDlgItemText(IDC_SUBSOURCE_HEIGHT), "11.48");
        EXPECT_EQ(d.GetDlgItemText(IDC_SUBSOURCE_LABEL), "Subsource Height (ft):");
        EXPECT_EQ(d.GetDlgItemText(IDC_DISTANCE_LABEL), "Distance Limit (ft):");
        EXPECT_EQ(d.GetDlgItemText(IDC_TEMPERATURE_LABEL), "Temp. (deg F):");
        EXPECT_EQ(d.GetDlgItemText(IDC_HUMIDITY), "65") << "the humidity has no unit";
        Pick(d, IDC_UNITS, "Metric");
        EXPECT_EQ(d.GetDlgItemText(IDC_SUBSOURCE_HEIGHT), "3.50");
        EXPECT_EQ(d.GetDlgItemText(IDC_SUBSOURCE_LABEL), "Subsource Height (m):");
        // Leaves English chosen when Cancel is clicked, so a unit system that slipped through to
        // the run would show in the checks below.
        Pick(d, IDC_UNITS, "English");
        Click(d, IDCANCEL);
    });
    FPreferences* p = Stored();
    // An exact comparison is right here: the stored feet must not have gone through metres and
    // back, which would give 11.4829.
    EXPECT_EQ(p->subsourceHeight.value, 11.48f);
    EXPECT_EQ(p->unitSystem, 1);
    EXPECT_EQ(p->relativeHumidity, 50);
    p->Release();
    // Picking a unit in the list changes the dialog alone; the views hear nothing and the run
    // stays metric.
    EXPECT_TRUE(view->seen.empty());
    EXPECT_EQ(run->GetUnitSystem(), 1);
}

TEST_F(SetupDialogsTest, CancelRereadsThePreferencesFromTheRunAndWithoutARunOnlyCloses) {
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        FPreferences* held = run->GetPreferences();
        held->relativeHumidity = 99; // changed in memory, never stored
        held->Release();
        Click(d, IDCANCEL);
    });
    // Taken with GetPreferences and not Stored, because Stored rereads by itself and would hide a
    // Cancel that failed to.
    FPreferences* p = run->GetPreferences();
    EXPECT_EQ(p->relativeHumidity, 50) << "Cancel takes back what was changed in memory";
    p->Release();

    // A dialog made without a run holds no preferences: Cancel has nothing to read again.
    FGeneralPreferencesDialog bare(nullptr, nullptr);
    // Queued before Execute for the same reason as in Run: Execute blocks until the dialog is
    // closed.
    QTimer::singleShot(0, [&] { Click(bare, IDCANCEL); });
    EXPECT_EQ(bare.Execute(), IDCANCEL);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.Last().text;
}

TEST_F(SetupDialogsTest, ChangingTheUnitsAnnouncesFiftyTwoFiftyOneFiftyWithTheUnitsSwitchingBetween) {
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        Pick(d, IDC_UNITS, "English");
        // Typed after the units were picked, so it is taken as feet and stored as 12.0
        // unconverted. In the other order the switch would have converted it as metres.
        Type(d, IDC_SUBSOURCE_HEIGHT, "12.00");
        Click(d, IDOK);
    });
    // 52 arrives while the run is still metric (1); 51 and 50 arrive once it is English (0). A
    // view can thus still work in the old units on 52.
    EXPECT_EQ(view->seen, (std::vector<std::pair<int, int16>>{{52, 1}, {51, 0}, {50, 0}}));
    EXPECT_EQ(run->GetUnitSystem(), 0);
    EXPECT_TRUE(run->IsDirty());
    FPreferences* p = Stored();
    EXPECT_EQ(p->unitSystem, 0);
    EXPECT_EQ(p->subsourceHeight.value, 12.0f);
    EXPECT_EQ(p->resultsState, 0);
    p->Release();

    // Without this the three notifications of the first dialog would still stand before the one
    // expected from the second.
    view->seen.clear();
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_SUBSOURCE_HEIGHT), "12.00");
        Pick(d, IDC_TRAFFIC_ENTRY, "Ldn");
        Click(d, IDOK);
    });
    EXPECT_EQ(view->seen, (std::vector<std::pair<int, int16>>{{50, 0}}))
        << "only the noise descriptor changed";
    p = Stored();
    EXPECT_EQ(p->trafficEntryType, 2);
    p->Release();
}

// The stored levels were calculated with the descriptor, the atmosphere and the default ground: a change of
// any of them asks first, naming what changed and saying to calculate again, and OK discards the levels
// before a view hears of the new settings; the other settings leave them valid and ask nothing.
TEST_F(SetupDialogsTest, ASettingTheLevelsDependOnAsksNamingItAndDiscardsThemAndNoOtherDoes) {
    struct Case {
        const char* name;
        std::function<void(FGeneralPreferencesDialog&)> change;
        const char* named; // "" when the levels stay valid
    };
    // The cases share one run, and each starts from the settings the one before left. A new value
    // must therefore differ from the last: humidity goes 50, 70, then 60. After the units case the
    // run is English, so 40.00 and 900.00 are feet.
    const Case cases[] = {
        {"descriptor", [](FGeneralPreferencesDialog& d) { Pick(d, IDC_TRAFFIC_ENTRY, "Lden"); },
         "the Traffic Entry Type (the noise descriptor)"},
        {"humidity", [](FGeneralPreferencesDialog& d) { Type(d, IDC_HUMIDITY, "70"); },
         "the Relative Humidity"},
        {"temperature", [](FGeneralPreferencesDialog& d) { Type(d, IDC_TEMPERATURE, "25"); },
         "the Temperature"},
        {"default ground", [](FGeneralPreferencesDialog& d) { Pick(d, IDC_GROUND_TYPE, "Water"); },
         "the Default Ground Type"},
        {"humidity and ground",
         [](FGeneralPreferencesDialog& d) {
             // Two changes in one OK must give a single question that joins both names with "and".
             Type(d, IDC_HUMIDITY, "60");
             Pick(d, IDC_GROUND_TYPE, "Pavement");
         },
         "the Relative Humidity and the Default Ground Type"},
        {"units", [](FGeneralPreferencesDialog& d) { Pick(d, IDC_UNITS, "English"); }, ""},
        {"subsource height", [](FGeneralPreferencesDialog& d) { Type(d, IDC_SUBSOURCE_HEIGHT, "40.00"); },
         ""},
        {"distance limit", [](FGeneralPreferencesDialog& d) { Type(d, IDC_DISTANCE_LIMIT, "900.00"); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool discards = *c.named != '\0';
        FPreferences* p = run->GetPreferences();
        // A case that discards leaves 0 behind, so the valid state 2 is stored again before each
        // case.
        p->resultsState = 2;
        ASSERT_EQ(p->Store(3), PtOK);
        p->Release();
        view->seen.clear();
        boxes.ClearRecord();
        Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
            c.change(d);
            Click(d, IDOK);
        });
        p = Stored();
        // Read from the database: 2 becomes 0 when the levels are discarded and stays 2 otherwise.
        EXPECT_EQ(p->resultsState, discards ? 0 : 2);
        p->Release();
        if (discards) {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text,
                      "You have changed " + std::string(c.named) +
                          ", which the sound level results were calculated with: the "
                          "results will no longer be valid.\nChoose Calculate > Sound "
                          "Levels to calculate them again.\n\nOK keeps the new settings "
                          "and sets the results aside; Cancel goes back to the dialog with "
                          "nothing stored.");
            EXPECT_EQ(boxes.Last().caption, "General");
            // The low four bits of a message box style hold the button set; the mask drops the
            // icon and other flags.
            EXPECT_EQ(boxes.Last().style & 0xF, unsigned(MB_OKCANCEL));
        } else {
            EXPECT_EQ(boxes.Count(), 0u) << boxes.Last().text;
        }
        // Must stop here on an empty list, as back() below needs an element.
        ASSERT_FALSE(view->seen.empty());
        EXPECT_EQ(view->seen.back().first, vnPreferencesChanged) << "the new settings are told last";
        const auto discarded = std::find_if(view->seen.begin(), view->seen.end(),
                                            [](const auto& s) { return s.first == vnResultsDiscarded; });
        // The discard must be announced in exactly the cases that ask, and by the check above it
        // comes before the new settings are told.
        EXPECT_EQ(discarded != view->seen.end(), discards);
    }
}

// Cancel in the question goes back to the dialog before anything is stored: the levels stay valid, the
// run unchanged, and the dialog still shows the new value for the user to take back or keep.
TEST_F(SetupDialogsTest, CancelInTheQuestionGoesBackToTheDialogWithNothingStored) {
    FPreferences* p = run->GetPreferences();
    p->resultsState = 2;
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    // Cleared after the store above, so that a dirty run later on can only come from the dialog.
    run->SetDirty(false);
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        Type(d, IDC_HUMIDITY, "70");
        // Set ahead of the click, since the question is asked and answered while OK is being
        // handled.
        boxes.Answer(IDCANCEL);
        Click(d, IDOK);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.GetDlgItemText(IDC_HUMIDITY), "70");
        EXPECT_TRUE(view->seen.empty());
        EXPECT_FALSE(run->IsDirty());
        // The user thinks again: the old value, and OK asks nothing.
        Type(d, IDC_HUMIDITY, "50");
        Click(d, IDOK);
        // The count still includes the first question, so 1 means the second OK asked nothing: 50
        // is the stored humidity again.
        EXPECT_EQ(boxes.Count(), 1u);
    });
    p = Stored();
    EXPECT_EQ(p->relativeHumidity, 50);
    EXPECT_EQ(p->resultsState, 2);
    p->Release();
    EXPECT_FALSE(run->IsDirty());
}

// OK with nothing changed stores nothing and leaves the run as it was: not changed, its levels valid, no view
// told of new settings.
TEST_F(SetupDialogsTest, OkWithNothingChangedLeavesTheRunUnchanged) {
    FPreferences* p = run->GetPreferences();
    // With valid levels in place, an OK that wrongly saw a change would show up as a question or
    // as a state other than 2.
    p->resultsState = 2;
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    run->SetDirty(false);
    for (int command : {150, 172}) {
        SCOPED_TRACE(command);
        if (command == 150)
            Run<FGeneralPreferencesDialog>(command, [&](FGeneralPreferencesDialog& d) { Click(d, IDOK); });
        else
            Run<FUserPreferencesDialog>(command, [&](FUserPreferencesDialog& d) { Click(d, IDOK); });
        EXPECT_FALSE(run->IsDirty());
        EXPECT_TRUE(view->seen.empty());
        EXPECT_EQ(boxes.Count(), 0u);
    }
    p = Stored();
    EXPECT_EQ(p->resultsState, 2);
    p->Release();
}

// Each kind of number field says, when it refuses a key, exactly what it takes: the minus sign only where
// the range goes below 0, the decimal point only in a field with decimals.
TEST_F(SetupDialogsTest, ARefusedKeyNamesWhatItsFieldTakes) {
    // One row is the keys typed into an empty field, the text that should remain and the status
    // bar hint for the refused key.
    struct Typing {
        int id;
        const char* typed;
        const char* shown;
        const char* hint;
    };
    // Each row holds exactly one key its field refuses, which is why one beep is expected. In
    // "-5." the temperature takes the minus sign and refuses the point; in "-2.5" the height does
    // the reverse.
    const Typing typings[] = {
        {IDC_HUMIDITY, "-5", "5", "Digits only, 0 to 9999"},
        {IDC_HUMIDITY, "5.", "5", "Digits only, 0 to 9999"},
        {IDC_TEMPERATURE, "-5.", "-5", "Digits and a minus sign only, -999 to 999"},
        {IDC_SUBSOURCE_HEIGHT, "-2.5", "2.5", "Digits and a decimal point only, 0 to 99999"},
    };
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        for (const Typing& t : typings) {
            SCOPED_TRACE(t.typed);
            auto* edit = d.ControlAs<QLineEdit>(t.id);
            edit->setFocus();
            edit->selectAll();
            // Empties the field by key, so that the 5 left by one humidity row does not run into
            // the next.
            QTest::keyClick(edit, Qt::Key_Delete);
            // Cleared after the Delete key and before typing, so the beep and the hint come from
            // the typed keys alone.
            boxes.beeps.clear();
            app->Frame()->statusBar()->clearMessage();
            QTest::keyClicks(edit, t.typed);
            EXPECT_EQ(edit->text().toStdString(), t.shown);
            EXPECT_EQ(boxes.beeps.size(), 1u);
            EXPECT_EQ(app->Frame()->statusBar()->currentMessage().toStdString(), t.hint);
        }
        Click(d, IDCANCEL);
    });
}

// OK on fields the user did not touch keeps what is stored: in metric units 69 F shows as 20 C, which
// would come back as 68 F, and 11.48 ft as 3.50 m, which would come back as 11.4829 ft.
TEST_F(SetupDialogsTest, FieldsLeftAsTheyWereShownKeepTheStoredValues) {
    // The loss being tested needs a conversion between stored and shown values, so the run has to
    // be metric.
    ASSERT_EQ(run->GetUnitSystem(), 1);
    FPreferences* p = run->GetPreferences();
    // (69 - 32) * 5 / 9 = 20.56, shown as 20; taken back, 20 * 9 / 5 + 32 = 68, one degree off the
    // stored value.
    p->temperature.value = 69;
    p->resultsState = 2;
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    p = Stored();
    const float subsource = p->subsourceHeight.value;
    p->Release();
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) { Click(d, IDOK); });
    p = Stored();
    EXPECT_EQ(p->temperature.value, 69);
    EXPECT_EQ(p->subsourceHeight.value, subsource);
    // The levels depend on the temperature, so reading the untouched 20 back as 68 would have
    // raised the question and discarded them.
    EXPECT_EQ(p->resultsState, 2);
    p->Release();
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(SetupDialogsTest, ARefusedValueOrAFailedStoreChangesNothingAndAnnouncesNothing) {
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        // The units are changed along with the bad humidity to show that one refused field holds
        // back the whole dialog, the unit switch included.
        Pick(d, IDC_UNITS, "English");
        Type(d, IDC_HUMIDITY, "70000");
        Click(d, IDOK);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Last().text, "Value not in range 0 to 9999");
        EXPECT_TRUE(d.isVisible());
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(view->seen.empty());
    EXPECT_EQ(run->GetUnitSystem(), 1);
    FPreferences* p = Stored();
    EXPECT_EQ(p->unitSystem, 1);
    EXPECT_EQ(p->relativeHumidity, 50);
    p->Release();

    // The preferences' stored record is gone for a moment: the store fails.
    PtBase* db = run->GetDatabase();
    boxes.ClearRecord();
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        // The deletion is made inside a transaction so that aborting it brings the record back.
        ASSERT_EQ(db->BeginTransaction(), PtOK);
        ASSERT_EQ(d.Preferences()->Delete(), PtOK);
        Pick(d, IDC_UNITS, "English");
        Click(d, IDOK);
        ASSERT_FALSE(boxes.boxes.empty());
        // The first box is the one checked, leaving room for further boxes after the database
        // error.
        EXPECT_EQ(boxes.boxes.front().caption, "DB Error");
        EXPECT_TRUE(d.isVisible());
        // Has to come before Cancel, which rereads the preferences and needs their record to exist
        // again.
        ASSERT_EQ(db->AbortTransaction(), PtOK);
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(view->seen.empty());
    EXPECT_EQ(run->GetUnitSystem(), 1);
    p = Stored();
    EXPECT_EQ(p->unitSystem, 1);
    p->Release();
}

TEST_F(SetupDialogsTest, AnInputDialogThatKeepsItsEditsKeepsSetupOpen) {
    view->holdsEdits = true;
    // This answers the view's question about its edits, not one from Setup. The view then answers
    // true, and the dialog must stay open with nothing stored or announced.
    boxes.Answer(IDCANCEL);
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        Pick(d, IDC_UNITS, "English");
        Click(d, IDOK);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(
            boxes.Last().text,
            "You have un-Applied changes in Input Dialog \"Roadway Input : site\".  Apply These Changes?");
        EXPECT_TRUE(d.isVisible());
        Click(d, IDCANCEL);
    });
    EXPECT_TRUE(view->seen.empty());
    FPreferences* p = Stored();
    EXPECT_EQ(p->unitSystem, 1);
    p->Release();
}

TEST_F(SetupDialogsTest, HelpShowsTheDialogsTopicAndClosingQuitsIt) {
    Run<FGeneralPreferencesDialog>(150, [&](FGeneralPreferencesDialog& d) {
        Click(d, IDC_HELP);
        ASSERT_EQ(help.calls.size(), 1u);
        EXPECT_EQ(help.calls[0].file, "qar.hlp");
        EXPECT_EQ(help.calls[0].command, HELP_CONTEXT);
        EXPECT_EQ(help.calls[0].data, 27600u);
        Click(d, IDOK);
    });
    ASSERT_EQ(help.calls.size(), 2u);
    EXPECT_EQ(help.calls[1].command, HELP_QUIT);
}

TEST_F(SetupDialogsTest, RunIdentificationMovesTheTextsAndThePopupSwitch) {
    // Longer than the title field takes: the 250 characters appear as 199, and after OK the run
    // holds 199 as well.
    const std::string longTitle(250, 'T');
    FPreferences* p = run->GetPreferences();
    p->runTitle = longTitle.c_str();
    ASSERT_EQ(p->Store(3), PtOK);
    p->Release();
    Run<FUserPreferencesDialog>(172, [&](FUserPreferencesDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Run Identification");
        EXPECT_EQ(d.GetDlgItemText(IDC_RUN_TITLE), std::string(199, 'T'));
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_POPUP_HELP));
        Type(d, IDC_ORGANIZATION, "County Roads");
        Type(d, IDC_PROJECT_CONTRACT, "C-17");
        Type(d, IDC_ANALYSIS_BY, "J. Analyst");
        d.CheckDlgButton(IDC_POPUP_HELP, false);
        Click(d, IDOK);
    });
    p = Stored();
    EXPECT_STREQ(p->organization, "County Roads");
    EXPECT_STREQ(p->projectContract, "C-17");
    EXPECT_STREQ(p->analysisBy, "J. Analyst");
    EXPECT_EQ(std::string(p->runTitle.c_str()), std::string(199, 'T'));
    EXPECT_EQ(p->popupHelp, 0);
    p->Release();
    // One notification with the units still metric: this dialog announces its new settings without
    // the two unit codes.
    EXPECT_EQ(view->seen, (std::vector<std::pair<int, int16>>{{50, 1}}));
}

TEST_F(SetupDialogsTest, DefaultsListTheRunsObjectsUnderProgramDefaultsAndTakeTheChosenTemplate) {
    FPreferences* p = run->GetPreferences();
    // Two roadways share a name and a third has none, to test both the choice between equal names
    // and the leaving out of unnamed objects.
    ASSERT_NO_FATAL_FAILURE(AddNamed(p->NewRoadway(), "Main St"));
    ASSERT_NO_FATAL_FAILURE(AddNamed(p->NewRoadway(), "Main St"));
    ASSERT_NO_FATAL_FAILURE(AddNamed(p->NewRoadway(), ""));
    auto* zone = p->NewGroundZone();
    // Sets this zone apart, so a zone later made from it as template can be recognised by its
    // ground type.
    zone->groundType = 1;
    ASSERT_NO_FATAL_FAILURE(AddNamed(zone, "Pond"));
    p->Release();
    FRoadway* first = run->FindRoadwayByName("Main St");
    ASSERT_NE(first, nullptr);

    Run<FInputDefaultsDialog>(149, [&](FInputDefaultsDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Default Input Objects");
        auto* barriers = d.ControlAs<QComboBox>(IDC_DEFAULT_BARRIER);
        ASSERT_EQ(barriers->count(), 1) << "a run without barriers";
        EXPECT_EQ(barriers->currentText().toStdString(), "<program defaults>");
        auto* roads = d.ControlAs<QComboBox>(IDC_DEFAULT_ROADWAY);
        // The program defaults entry plus the two roadways called Main St.
        ASSERT_EQ(roads->count(), 3) << "the unnamed roadway is not listed";
        EXPECT_EQ(roads->itemText(0).toStdString(), "<program defaults>");
        EXPECT_EQ(roads->currentIndex(), 0);
        Pick(d, IDC_DEFAULT_ROADWAY, "Main St");
        Pick(d, IDC_DEFAULT_GROUND_ZONE, "Pond");
        Click(d, IDOK);
    });
    EXPECT_EQ(view->seen, (std::vector<std::pair<int, int16>>{{50, 1}}))
        << "the units are never touched here";
    p = Stored();
    EXPECT_TRUE(p->roadwayTemplate.RefersTo(first)) << "the first roadway of that name";
    EXPECT_TRUE(p->groundZoneTemplate.HasTarget());
    // The factory copies the ground type from the chosen template, so the new zone has Pond's 1.
    // It is not stored, just released.
    FGroundZone* made = p->NewGroundZone();
    EXPECT_EQ(made->groundType, 1);
    made->Release();
    p->Release();
    first->Release();

    // Cancel after changing lists leaves the templates; choosing the program defaults again empties one.
    Run<FInputDefaultsDialog>(149, [&](FInputDefaultsDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(IDC_DEFAULT_ROADWAY), "Main St");
        EXPECT_EQ(d.GetDlgItemText(IDC_DEFAULT_GROUND_ZONE), "Pond");
        Pick(d, IDC_DEFAULT_ROADWAY, "<program defaults>");
        Pick(d, IDC_DEFAULT_GROUND_ZONE, "<program defaults>");
        Click(d, IDCANCEL);
    });
    p = Stored();
    EXPECT_TRUE(p->roadwayTemplate.HasTarget());
    EXPECT_TRUE(p->groundZoneTemplate.HasTarget());
    p->Release();
    Run<FInputDefaultsDialog>(149, [&](FInputDefaultsDialog& d) {
        // The roadway list is left on Main St, so OK must empty the ground zone template and keep
        // the other one.
        Pick(d, IDC_DEFAULT_GROUND_ZONE, "<program defaults>");
        Click(d, IDOK);
    });
    p = Stored();
    EXPECT_TRUE(p->roadwayTemplate.HasTarget());
    EXPECT_FALSE(p->groundZoneTemplate.HasTarget());
    p->Release();
}

} // namespace

namespace {
TEST_F(SetupDialogsTest, WithoutARunTheDialogsOpenEmptyAndOkOnlyCloses) {
    FGeneralPreferencesDialog general(nullptr, nullptr);
    // Shown without a modal loop, so the buttons can be clicked directly and no timer is needed.
    general.show();
    EXPECT_EQ(general.GetDlgItemText(IDC_SUBSOURCE_HEIGHT), "");
    QTest::mouseClick(general.ControlAs<QPushButton>(IDOK), Qt::LeftButton);
    EXPECT_FALSE(general.isVisible());
    EXPECT_EQ(general.result(), IDOK);
    FInputDefaultsDialog defaults(nullptr, nullptr);
    defaults.show();
    // Without a run the list is not filled at all; even the program defaults entry is absent.
    EXPECT_EQ(defaults.ControlAs<QComboBox>(IDC_DEFAULT_BARRIER)->count(), 0);
    QTest::mouseClick(defaults.ControlAs<QPushButton>(IDCANCEL), Qt::LeftButton);
    EXPECT_EQ(defaults.result(), IDCANCEL);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_TRUE(view->seen.empty());
}
} // namespace
