/*
 * Drives a document manager with a document class and a view class that record what reaches them,
 * and checks how documents, views and templates work together. Both classes append to one shared
 * journal, so comparing the whole vector proves which calls came, in what order, and that no
 * others were recorded. A view attaches itself to its document on construction; the document
 * passes notifications on to its views and combines their answers. Static flags decide whether a
 * document made by a template comes up, and the fixture resets flags and journal before each test.
 */
#include "platform/base/ScriptedServices.h"
#include "platform/docview/TDocManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> journal;

class RecDoc : public TDocument {
public:
    using TDocument::TDocument;
    bool InitDoc() override {
        journal.push_back("init");
        return initOk;
    }
    // The base class still does its own work, but its result is dropped: openOk alone decides what
    // the caller sees.
    bool Open(int mode, const char* path) override {
        journal.push_back(std::string("open ") + (path ? path : ""));
        TDocument::Open(mode, path);
        return openOk;
    }
    // Static because a template creates the document itself, leaving a test no object to configure
    // beforehand.
    static inline bool initOk = true;
    static inline bool openOk = true;
};

class RecView : public TView {
public:
    explicit RecView(RecDoc& doc, std::string n = "view") : TView(doc), name(std::move(n)) {}
    const char* GetViewName() override { return name.c_str(); }
    bool HandleNotification(int code, std::intptr_t item) override {
        journal.push_back(name + ":" + std::to_string(code));
        // For code 36 the item must point to a null-terminated string, and the text is compared,
        // not the address. The result is worked out before the callback runs, because the callback
        // may delete this object.
        bool result = code == vnIsDirty ? dirty
                      : code == 36      ? name == reinterpret_cast<const char*>(item)
                                        : answer;
        if (onNotify)
            onNotify(code); // may delete this view: nothing of it is read afterwards
        return result;
    }
    bool SetDocTitle(const char* docname, int index) override {
        // Index 0 adds nothing, giving "Plan View : site"; index 2 gives "Plan View : site2:2".
        caption = std::string(name) + " : " + docname + (index ? ":" + std::to_string(index) : "");
        return true;
    }
    std::string name;
    std::string caption;
    bool dirty = false;
    bool answer = true;
    std::function<void(int)> onNotify;
};

using RecTemplate = TDocTemplateT<RecDoc, RecView>;

class DocView : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        RecDoc::initOk = RecDoc::openOk = true;
    }
    // A fixture member, so it outlives the documents that tests declare as locals.
    TDocManager manager{dmMDI};
};

} // namespace

TEST_F(DocView, NotificationsReachEveryViewButTheExcludedInOrder) {
    RecDoc doc(manager);
    // Constructing the view is enough to attach it, and delivery follows the order of
    // construction.
    auto* a = new RecView(doc, "a");
    auto* b = new RecView(doc, "b");
    new RecView(doc, "c");
    EXPECT_TRUE(doc.NotifyViews(25, 0, b));
    EXPECT_EQ(journal, (std::vector<std::string>{"a:25", "c:25"}));
    a->answer = false;
    EXPECT_FALSE(doc.NotifyViews(26)) << "one view answered false";
}

TEST_F(DocView, QueryStopsAtTheFirstViewThatAnswersTrue) {
    RecDoc doc(manager);
    new RecView(doc, "Plan View");
    auto* skew = new RecView(doc, "Skew Section");
    new RecView(doc, "Roadway Profile");
    EXPECT_EQ(doc.QueryViews(36, reinterpret_cast<std::intptr_t>("Skew Section")), skew);
    EXPECT_EQ(journal, (std::vector<std::string>{"Plan View:36", "Skew Section:36"}));
    // The only view with this name is passed as the one to skip, so nobody answers true and the
    // result is null.
    EXPECT_EQ(doc.QueryViews(36, reinterpret_cast<std::intptr_t>("Skew Section"), skew), nullptr);
}

TEST_F(DocView, DeliverySurvivesViewsClosingAndOpening) {
    RecDoc doc(manager);
    auto* a = new RecView(doc, "a");
    auto* b = new RecView(doc, "b");
    auto* c = new RecView(doc, "c");
    RecView* opened = nullptr;
    a->onNotify = [&](int code) {
        if (code == 61) {
            delete b; // closes another view
            opened = new RecView(doc, "new");
        }
    };
    c->onNotify = [&](int code) {
        if (code == 61)
            delete c; // closes itself
    };
    // b is gone before its turn and the view opened meanwhile is not told of 61, but c still is.
    // Three views less b and c plus the new one leaves two.
    doc.NotifyViews(61);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:61", "c:61"}));
    EXPECT_EQ(doc.GetViews().size(), 2u);
    EXPECT_TRUE(doc.HasView(opened));
    journal.clear();
    doc.NotifyViews(21);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:21", "new:21"}));
}

TEST_F(DocView, CommitAndRevertTellTheViewsAndClearTheDirtyFlag) {
    RecDoc doc(manager);
    auto* v = new RecView(doc, "v");
    doc.SetDirty();
    // The document's own flag settles this: the journal below has no v:7 query before the first
    // v:5.
    EXPECT_TRUE(doc.IsDirty());
    EXPECT_TRUE(doc.Commit(false));
    EXPECT_FALSE(doc.DirtyFlag());
    v->dirty = true;
    EXPECT_TRUE(doc.IsDirty()) << "a view with unsaved changes makes the document dirty";
    v->answer = false;
    EXPECT_FALSE(doc.Commit(false));
    // The view still answers false, and is still told, but passing true lets the commit succeed
    // anyway.
    EXPECT_TRUE(doc.Commit(true));
    v->answer = true;
    EXPECT_TRUE(doc.Revert(true));
    EXPECT_EQ(journal, (std::vector<std::string>{"v:5", "v:7", "v:5", "v:5", "v:6"}));
}

TEST_F(DocView, TitleReachesEveryViewWithAnIndexForSecondWindows) {
    RecDoc doc(manager);
    auto* a = new RecView(doc, "Plan View");
    doc.SetTitle("site");
    EXPECT_EQ(a->caption, "Plan View : site");
    auto* b = new RecView(doc, "Plan View");
    // Once a second view exists both are numbered from 1, so the first view's caption gains an
    // index too.
    doc.SetTitle("site2");
    EXPECT_EQ(a->caption, "Plan View : site2:1");
    EXPECT_EQ(b->caption, "Plan View : site2:2");
}

TEST_F(DocView, TemplatesMakeNewAndOpenedDocumentsWithTheirFirstView) {
    manager.AddTemplate(std::make_unique<RecTemplate>("Plan View", "Runs|objects.dat", "", "dat", 0));
    TDocument* made = manager.CreateDoc(*manager.GetTemplates()[0], nullptr, nullptr, dtNewDoc);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager.GetCurrentDoc(), made);
    ASSERT_EQ(made->GetViews().size(), 1u);
    EXPECT_STREQ(made->GetViews()[0]->GetViewName(), "view");
    // Without dtNewDoc the path goes to Open instead of InitDoc, and the title is the last part of
    // the path.
    TDocument* opened = manager.CreateDoc(*manager.GetTemplates()[0], "/runs/site", nullptr, 0);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetDocPath(), "/runs/site");
    EXPECT_EQ(opened->GetTitle(), "site");
    EXPECT_EQ(journal, (std::vector<std::string>{"init", "open /runs/site"}));
    EXPECT_EQ(manager.GetDocuments().size(), 2u);
}

TEST_F(DocView, ADocumentThatFailsToOpenIsNotKept) {
    manager.AddTemplate(std::make_unique<RecTemplate>("Plan View", "", "", "", 0));
    RecDoc::openOk = false;
    EXPECT_EQ(manager.CreateDoc(*manager.GetTemplates()[0], "/runs/bad", nullptr, 0), nullptr);
    // openOk is still false here, but a new document depends on InitDoc, so this flag is the one
    // that fails it.
    RecDoc::initOk = false;
    EXPECT_EQ(manager.CreateDoc(*manager.GetTemplates()[0], nullptr, nullptr, dtNewDoc), nullptr);
    EXPECT_TRUE(manager.GetDocuments().empty());
    EXPECT_EQ(manager.GetCurrentDoc(), nullptr);
}

TEST_F(DocView, CloseAsksToSaveADirtyDocument) {
    ScriptedMessageBox boxes;
    manager.AddTemplate(std::make_unique<RecTemplate>("Plan View", "", "", "", 0));
    TDocument* doc = manager.CreateDoc(*manager.GetTemplates()[0], nullptr, nullptr, dtNewDoc);
    ASSERT_NE(doc, nullptr);
    doc->SetDirty();
    boxes.Answer(IDCANCEL);
    manager.CmFileClose();
    EXPECT_TRUE(manager.HasDocument(doc)) << "Cancel keeps it open";
    boxes.Answer(IDYES);
    // Each close asks once, hence two boxes in all. Afterwards doc is only looked up, not
    // dereferenced.
    manager.CmFileClose();
    EXPECT_FALSE(manager.HasDocument(doc));
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST_F(DocView, DeletingADocumentDeletesItsViewsAndTellsThem) {
    auto* doc = new RecDoc(manager);
    new RecView(doc[0], "a");
    manager.DeleteDocument(doc);
    EXPECT_EQ(journal, (std::vector<std::string>{"a:4"}));
    EXPECT_TRUE(manager.GetDocuments().empty());
}

TEST_F(DocView, ViewProperties) {
    RecDoc doc(manager);
    RecView view(doc, "Plan View");
    EXPECT_EQ(view.PropertyCount(), 2);
    EXPECT_EQ(view.FindProperty("View Name"), 2);
    char text[5];
    // The return value is the full length of "Plan View", 9, although only 4 characters fit; text
    // has a fifth place for the terminator.
    EXPECT_EQ(view.GetProperty(2, text, 4), 9);
    EXPECT_STREQ(text, "Plan");
    EXPECT_EQ(view.GetProperty(2, text, 0), 0);
}
