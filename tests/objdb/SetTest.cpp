/*
 * Exercises the object sets of a run: all-sets, which follow what the database stores for a class
 * and its subclasses, and member sets, which are edited directly or filled by a query. Both are
 * read through a cursor: a seek places it, a get hands out the member there, and a put-back
 * returns that member to the set. The tests pin down cursor limits, deleted members, sorting and
 * literal matching of names. Others compare the database's statement counter before and after an
 * action, to show when a set answers from memory and when it must read again.
 */
#include "TestClasses.h"

#include <string>
#include <vector>

namespace {
// Seek alone moves the cursor here; GetObject with offset 0 fetches the member under it. An empty
// set fails the first seek and yields an empty list. Any end other than PtEndOfSet is reported, so
// a walk cut short by an error cannot pass as complete. The caller's cursor position is lost.
std::vector<std::string> Walk(PtSetBase& set) {
    std::vector<std::string> names;
    int16 code = set.Seek(0, PtFromStart);
    while (code == PtOK) {
        PtObject* o = nullptr;
        EXPECT_EQ(set.GetObject(o, 0, PtFromCurrent), PtOK);
        PtString name;
        o->ReportName(&name);
        names.push_back(name.str());
        set.PutBack(o);
        code = set.Seek(1, PtFromCurrent);
    }
    EXPECT_EQ(code, PtEndOfSet);
    return names;
}
} // namespace

TEST_F(RunDatabase, AllSetOfABaseHoldsItsSubclassesInStoredOrder) {
    Make<TThing>("t1");
    Make<TOther>("o1");
    Make<TThing>("t2");
    PtAllSet<TBase> bases(&db);
    PtAllSet<TThing> things(&db);
    PtAllSet<TOther> others(&db);
    EXPECT_EQ(bases.Count(), 3);
    EXPECT_EQ(Walk(bases), (std::vector<std::string>{"t1", "o1", "t2"}));
    EXPECT_EQ(Walk(things), (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(Walk(others), (std::vector<std::string>{"o1"}));
    // A set sees objects stored after it was made.
    Make<TOther>("o2");
    EXPECT_EQ(bases.Count(), 4);
    EXPECT_EQ(others.Count(), 2);
}

TEST_F(RunDatabase, WalkOfAnEmptySetEndsAtOnce) {
    PtAllSet<TThing> things(&db);
    EXPECT_EQ(things.Count(), 0);
    EXPECT_EQ(things.Seek(0, PtFromStart), PtEndOfSet);
    TThing* t = nullptr;
    EXPECT_EQ(things.Get(t, 0, PtFromStart), PtEndOfSet);
    EXPECT_EQ(t, nullptr);
}

TEST_F(RunDatabase, CursorSeekPositionAndRestore) {
    for (const char* n : {"a", "b", "c", "d"})
        Make<TThing>(n);
    PtAllSet<TThing> set(&db);
    ASSERT_EQ(set.Seek(2, PtFromStart), PtOK);
    EXPECT_EQ(set.Position(), 2);
    EXPECT_EQ(set.Seek(1, PtFromCurrent), PtOK);
    EXPECT_EQ(set.Position(), 3);
    // Four members occupy positions 0 to 3. From 3, a step of 1 asks for 4, and the later step of
    // -4 asks for -1; both ends answer PtEndOfSet.
    EXPECT_EQ(set.Seek(1, PtFromCurrent), PtEndOfSet);
    EXPECT_EQ(set.Position(), 3) << "a failed seek leaves the cursor";
    EXPECT_EQ(set.Seek(-4, PtFromCurrent), PtEndOfSet);
    int32 saved = set.Position();
    set.Seek(0, PtFromStart);
    ASSERT_EQ(set.Seek(saved, PtFromStart), PtOK);
    TThing* t = nullptr;
    ASSERT_EQ(set.Get(t, 0, PtFromCurrent), PtOK);
    EXPECT_STREQ(t->name, "d");
    set.PutBack(t);
}

TEST_F(RunDatabase, GetOfADeletedMemberGivesMinus2017) {
    auto* owner = new TThing();
    owner->AssignToDatabase(&db);
    for (const char* n : {"p1", "p2", "p3"}) {
        auto* child = new TThing();
        child->name = n;
        owner->children.Append(child);
        child->Release();
    }
    // The children were never assigned or stored on their own; they reach the database through the
    // owner's Store.
    ASSERT_EQ(owner->Store(), PtOK);
    TThing* p2 = nullptr;
    ASSERT_EQ(owner->children.Get(p2, 1, PtFromStart), PtOK);
    ASSERT_EQ(p2->Delete(), PtOK);
    // The owner's set still links to it.
    EXPECT_EQ(owner->children.PutBack(p2), PtLinkCountNotZero);
    TThing* again = nullptr;
    // The deleted member keeps its place in the set: position 1 reports the deletion and hands out
    // null, and p3 is still found at position 2.
    EXPECT_EQ(owner->children.Get(again, 1, PtFromStart), PtObjectDeleted);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(owner->children.Get(again, 2, PtFromStart), PtOK) << "the walk can go on";
    owner->children.PutBack(again);
    owner->Release();
}

TEST_F(RunDatabase, MemberSetEditing) {
    PtLSet<TThing> set;
    auto make = [](const char* n) {
        auto* t = new TThing();
        t->name = n;
        return t;
    };
    TThing* a = make("a");
    TThing* b = make("b");
    TThing* c = make("c");
    set.Append(a);
    set.Append(c);
    set.Seek(1, PtFromStart);
    // The cursor stands on c at position 1, so b lands between a and c.
    set.Insert(b); // before the current member
    EXPECT_EQ(Walk(set), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(set.Contains(b));
    // Walk has moved the cursor, and Remove without an argument takes the current member, so the
    // cursor must first go back to a.
    set.Seek(0, PtFromStart);
    EXPECT_EQ(set.Remove(), PtOK);
    EXPECT_EQ(Walk(set), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(set.Remove(c), PtOK);
    EXPECT_FALSE(set.Contains(c));
    EXPECT_EQ(set.Count(), 1);
    set.Clear();
    EXPECT_EQ(set.Count(), 0);
    // The set's removals and Clear do not use up the creator's references, so each object is still
    // released once here.
    for (TThing* t : {a, b, c})
        t->Release();
}

TEST_F(RunDatabase, ReferenceBindingFromASet) {
    auto* owner = new TThing();
    owner->AssignToDatabase(&db);
    auto* child = new TThing();
    child->name = "kid";
    owner->children.Append(child);
    child->Release();
    owner->Store();
    PtOnDemand<TThing> ref;
    // Binding takes the link without loading the object; LoadTarget does that, and
    // PutBackReference leaves the reference unloaded again.
    ASSERT_EQ(owner->children.GetReference(ref, 0, PtFromStart), PtOK);
    EXPECT_FALSE(ref.IsLoaded());
    TThing* t = nullptr;
    ASSERT_EQ(ref.LoadTarget(t), PtOK);
    EXPECT_STREQ(t->name, "kid");
    EXPECT_EQ(owner->children.PutBackReference(ref), PtOK);
    EXPECT_FALSE(ref.IsLoaded());
    owner->Release();
}

TEST_F(RunDatabase, NameQueryTakesHostileTextAsData) {
    const char* hostile = "x' OR '1'='1; DROP TABLE objects; -- 100% \"quoted\" _%";
    Make<TThing>("x");
    Make<TThing>("x' OR '1'='1");
    Make<TThing>(hostile);
    Make<TOther>("100%");
    PtAllSet<TBase> all(&db);
    PtQuery query;
    query.SetCondition("name", PtString(hostile), PtEQ);
    PtLSet<TBase> result;
    ASSERT_EQ(RunQuery(all, query, result), PtOK);
    EXPECT_EQ(Walk(result), (std::vector<std::string>{hostile}));
    // Still four objects: the DROP TABLE inside the name was compared as text and never executed.
    EXPECT_EQ(all.Count(), 4);

    PtQuery percent;
    percent.SetCondition("name", PtString("100%"), PtEQ);
    // The result set is reused, and the query replaces its earlier member instead of adding to it.
    // The hostile name also contains 100%, so a single hit shows that the whole name is compared.
    ASSERT_EQ(RunQuery(all, percent, result), PtOK);
    EXPECT_EQ(Walk(result), (std::vector<std::string>{"100%"}));
}

TEST_F(RunDatabase, QuerySortsAndCompares) {
    struct {
        const char* name;
        double value;
    } rows[] = {{"a", 3.0}, {"b", 1.0}, {"c", 2.0}, {"d", 2.0}};
    for (const auto& r : rows) {
        auto* t = new TThing();
        t->name = r.name;
        t->value = r.value;
        t->AssignToDatabase(&db);
        t->Store();
        t->Release();
    }
    PtAllSet<TThing> all(&db);
    PtLSet<TThing> result;
    PtQuery down;
    down.SetSort("value", PtDescending);
    ASSERT_EQ(RunQuery(all, down, result), PtOK);
    // Values run 3, 2, 2, 1. The tie between c and d is not reversed by the descending order.
    EXPECT_EQ(Walk(result), (std::vector<std::string>{"a", "c", "d", "b"})) << "equal keys keep stored order";
    PtQuery atLeast;
    // The condition drops b with 1.0 and keeps both rows equal to 2.0, since the bound is
    // inclusive.
    atLeast.SetCondition("value", 2.0, PtGE);
    atLeast.SetSort("value", PtAscending);
    ASSERT_EQ(RunQuery(all, atLeast, result), PtOK);
    EXPECT_EQ(Walk(result), (std::vector<std::string>{"c", "d", "a"}));
}

TEST_F(RunDatabase, OnceLoadedAWalkIssuesNoStatementPerMember) {
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    for (int i = 0; i < 2000; ++i)
        Make<TThing>("n");
    ASSERT_EQ(db.CommitTransaction(), PtOK);
    // Reopening discards the objects held in memory, so the first walk has to read from the file;
    // the limit is 2000 / 100, fewer than 20 statements.
    Reopen();
    PtAllSet<TThing> all(&db);
    std::uint64_t before = db.StatementCount();
    EXPECT_EQ(Walk(all).size(), 2000u);
    std::uint64_t first = db.StatementCount() - before;
    EXPECT_LT(first, 2000u / 100) << "the first walk reads in batches";
    before = db.StatementCount();
    EXPECT_EQ(Walk(all).size(), 2000u);
    EXPECT_EQ(db.StatementCount() - before, 0u);
}

TEST_F(RunDatabase, MemoryResidentRecordsCostNoStatementAndDoNotPersist) {
    std::uint64_t before = db.StatementCount();
    for (float e : {1.0f, 100.0f, 10.0f}) {
        auto* r = new TRunTime();
        r->energy = e;
        ASSERT_EQ(r->AssignToDatabase(&db), PtOK);
        ASSERT_EQ(r->Store(), PtOK);
        r->Release();
    }
    PtAllSet<TRunTime> all(&db);
    EXPECT_EQ(all.Count(), 3);
    PtQuery q;
    q.SetSort("energy", PtDescending);
    PtLSet<TRunTime> sorted;
    ASSERT_EQ(RunQuery(all, q, sorted), PtOK);
    std::vector<float> energies;
    TRunTime* r = nullptr;
    // Here Get both moves and fetches: offset 0 from the start, then 1 from the current member,
    // until it returns a code other than PtOK.
    for (int16 c = sorted.Get(r, 0, PtFromStart); c == PtOK; c = sorted.Get(r, 1, PtFromCurrent)) {
        energies.push_back(r->energy);
        sorted.PutBack(r);
    }
    EXPECT_EQ(energies, (std::vector<float>{100.0f, 10.0f, 1.0f}));
    ASSERT_EQ(all.Get(r, 0, PtFromStart), PtOK);
    ASSERT_EQ(r->Delete(), PtOK);
    all.PutBack(r);
    EXPECT_EQ(all.Count(), 2);
    // The counter was taken before the first record was made, so assigning, storing, querying,
    // sorting and deleting together ran no statement.
    EXPECT_EQ(db.StatementCount(), before);
    Reopen();
    PtAllSet<TRunTime> after(&db);
    EXPECT_EQ(after.Count(), 0);
}

TEST_F(RunDatabase, MemoryRecordsDoNotMakeStoredSetsLookAgain) {
    Make<TThing>("stored");
    PtAllSet<TThing> things(&db);
    EXPECT_EQ(things.Count(), 1);
    std::uint64_t before = db.StatementCount();
    for (int i = 0; i < 10; ++i) {
        auto* r = new TRunTime();
        r->AssignToDatabase(&db);
        r->Store();
        r->Release();
        // Counting after each store gives the set a chance to read again every time; the unchanged
        // counter afterwards shows it never did.
        EXPECT_EQ(things.Count(), 1);
    }
    EXPECT_EQ(db.StatementCount(), before);
    PtAllSet<TRunTime> records(&db);
    EXPECT_EQ(records.Count(), 10);
}

TEST_F(RunDatabase, AnAllSetLooksAgainOnlyWhenItsOwnClassGainsOrLosesMembers) {
    Make<TThing>("first");
    PtAllSet<TThing> things(&db);
    PtAllSet<TBase> bases(&db);
    EXPECT_EQ(things.Count(), 1);
    EXPECT_EQ(bases.Count(), 1);
    // TEmpty is outside both sets: storing it leaves the TBase count at 1 as well as the TThing
    // count.
    const auto unrelated = [this] {
        auto* e = new TEmpty();
        ASSERT_EQ(e->AssignToDatabase(&db), PtOK);
        ASSERT_EQ(e->Store(), PtOK);
        e->Release();
    };
    std::uint64_t before = db.StatementCount();
    for (int i = 0; i < 5; ++i)
        unrelated();
    EXPECT_EQ(things.Count(), 1);
    EXPECT_EQ(bases.Count(), 1);
    // Only the five stores themselves ran statements.
    const std::uint64_t stores = db.StatementCount() - before;
    before = db.StatementCount();
    unrelated();
    EXPECT_EQ(things.Count(), 1);
    // The bound is one store's share of the first round. If a store took 2 statements, five would
    // take 10 and allow 2 here, so a single extra read by the count would make 3 and fail.
    EXPECT_LE(db.StatementCount() - before, stores / 5) << "no all-set read its class again";

    // Every change that touches the class is still seen: a member, a member of a derived class, a
    // deletion, a rollback and a reopen.
    Make<TThing>("second");
    EXPECT_EQ(things.Count(), 2);
    Make<TOther>("derived");
    // A TOther is a TBase but not a TThing, so only the base set grows.
    EXPECT_EQ(things.Count(), 2);
    EXPECT_EQ(bases.Count(), 3);
    TThing* t = nullptr;
    ASSERT_EQ(things.Get(t, 0, PtFromStart), PtOK);
    ASSERT_EQ(t->Delete(), PtOK);
    things.PutBack(t);
    EXPECT_EQ(things.Count(), 1);
    EXPECT_EQ(bases.Count(), 2);
    ASSERT_EQ(db.BeginTransaction(), PtOK);
    Make<TThing>("undone");
    // The set counts the uncommitted member inside the transaction and must drop it again after
    // the abort.
    EXPECT_EQ(things.Count(), 2);
    ASSERT_EQ(db.AbortTransaction(), PtOK);
    EXPECT_EQ(things.Count(), 1);
    Reopen();
    PtAllSet<TThing> again(&db);
    EXPECT_EQ(again.Count(), 1);
}
