// The view base: properties, the routing of the codes and the three senders.
#include "ViewsFixture.h"

#include <cstring>

namespace {

// A view without a window that records what reaches it.
class RecordingView : public FVEPView {
public:
    // Only the pointer to the name is kept, so the text must outlive the view; the tests pass
    // string literals.
    RecordingView(FVEPDocument& doc, const char* name) : FVEPView(doc), name(name) {}
    const char* GetViewName() override { return name; }
    const char* GetViewTypeName() override { return "Table Dialog"; }
    bool VnIsDirty() override { return dirty != 0; }
    bool VnRevert(bool) override { return true; }
    bool VnCommit(bool) override { return true; }
    bool VnObjectSelected(ViewNotificationStruct* r) override { return Keep(vnObjectSelected, r); }
    bool VnObjectAdded(ViewNotificationStruct* r) override { return Keep(vnObjectAdded, r); }
    bool VnAllObjectsChanged(ViewNotificationStruct* r) override { return Keep(vnAllObjectsChanged, r); }

    // What a test needs is copied out of the record during the call, with the references reduced
    // to flags, so it can be checked after the objects have been released.
    struct Seen {
        int code;
        int16 viewType;
        bool hasObject, hasSecond;
        int16 value;
    };
    std::vector<Seen> seen;

private:
    // The handlers share this step and return true, so the recording view never turns a
    // notification down.
    bool Keep(int code, ViewNotificationStruct* r) {
        seen.push_back({code, r->viewType, r->object.HasTarget(), r->second.HasTarget(), r->value});
        return true;
    }
    const char* name;
};

} // namespace

TEST_F(ViewsTest, TheViewBaseAnswersItsPropertiesAndRefusesToSetThem) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    RecordingView view(*doc, "Roadway Input Table");
    // Properties are numbered from 1 to 5, which leaves 0 free to mean an unknown name. Number 6
    // is the first past the end and gives a null name and no flags.
    EXPECT_EQ(view.PropertyCount(), 5);
    EXPECT_EQ(view.FindProperty("View Type"), 3);
    EXPECT_EQ(view.FindProperty("Shrink To View"), 4);
    EXPECT_EQ(view.FindProperty("Icon ID"), 5);
    EXPECT_EQ(view.FindProperty("View Name"), 2);
    EXPECT_EQ(view.FindProperty("Colour"), 0);
    EXPECT_STREQ(view.PropertyName(5), "Icon ID");
    EXPECT_EQ(view.PropertyName(6), nullptr);
    EXPECT_EQ(view.PropertyFlags(3), pfGetText | pfConstant);
    EXPECT_EQ(view.PropertyFlags(4), pfGetBinary | pfConstant);
    EXPECT_EQ(view.PropertyFlags(6), 0);

    // Seven characters and the terminator fill the buffer, so a write by the refused call would
    // show.
    char text[8] = "xxxxxxx";
    EXPECT_EQ(view.GetProperty(3, text, 0), 0) << "the view type only as text";
    EXPECT_STREQ(text, "xxxxxxx");
    // The last argument is the number of characters wanted, with 0 asking for the binary value.
    // Asking for 5 writes "Table" and a terminator, six bytes in all, while the result 12 tells
    // the caller that the text was cut.
    EXPECT_EQ(view.GetProperty(3, text, 5), 12) << "the full length of \"Table Dialog\"";
    EXPECT_STREQ(text, "Table");
    int value = -1;
    EXPECT_EQ(view.GetProperty(5, &value, 0), 0);
    EXPECT_EQ(value, 1002);
    EXPECT_EQ(view.GetProperty(4, &value, 0), 0);
    EXPECT_EQ(value, 0);
    // The value is set to -1 again because the property itself is 0; otherwise an unwanted write
    // could not be told from none.
    value = -1;
    EXPECT_EQ(view.GetProperty(4, &value, 10), 0) << "binary only";
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(view.SetProperty(4, &value));

    // The name travels as a pointer inside the integer argument, and the comparison respects case,
    // as the second call shows.
    EXPECT_TRUE(
        view.HandleNotification(vnIsViewNamed, reinterpret_cast<std::intptr_t>("Roadway Input Table")));
    EXPECT_FALSE(
        view.HandleNotification(vnIsViewNamed, reinterpret_cast<std::intptr_t>("roadway input table")));
    ViewNotificationStruct record;
    EXPECT_TRUE(view.HandleNotification(vnNotification22, reinterpret_cast<std::intptr_t>(&record)));
    ObjectEditQueryStruct query;
    EXPECT_FALSE(view.HandleNotification(vnObjectPendingEdit, reinterpret_cast<std::intptr_t>(&query)));
    EXPECT_FALSE(view.HandleNotification(vnIsDirty, 0));
    // The same query now gives the other answer, since VnIsDirty reads the flag set here.
    view.SetDirty(true, false);
    EXPECT_TRUE(view.HandleNotification(vnIsDirty, 0));
}

TEST_F(ViewsTest, NotifyObjectReachesTheOtherViewsWithTheKindAndOnlyTheSenderWhenAsked) {
    FVEPDocument* doc = NewSite();
    ASSERT_NE(doc, nullptr);
    // Both views stand on one document, which is how a notification from the first finds the
    // second.
    RecordingView sender(*doc, "A"), other(*doc, "B");
    FPreferences* prefs = doc->GetPreferences();
    FReceiver* receiver = prefs->NewReceiver();
    FRoadway* road = prefs->NewRoadway();
    FPoint* start = road->CreatePoint(prefs, nullptr);
    prefs->Release();

    // Without a second object the record's second reference is empty.
    sender.NotifyObject(receiver, nullptr, vnObjectSelected, 1, false);
    sender.NotifyObject(road, start, vnObjectAdded, 0, true);
    sender.NotifyCode(vnAllObjectsChanged, 1, false);
    // The objects are released only after the last notification, because the records refer to them
    // while they are being delivered.
    start->Release();
    receiver->Release();
    road->Release();

    ASSERT_EQ(other.seen.size(), 3u);
    EXPECT_EQ(other.seen[0].code, vnObjectSelected);
    // The sender names no view type; it follows from the first object, a receiver here and a
    // roadway in the next record.
    EXPECT_EQ(other.seen[0].viewType, kViewReceiver);
    EXPECT_TRUE(other.seen[0].hasObject);
    EXPECT_FALSE(other.seen[0].hasSecond);
    EXPECT_EQ(other.seen[1].viewType, kViewRoadway);
    EXPECT_TRUE(other.seen[1].hasSecond);
    EXPECT_EQ(other.seen[1].value, 0);
    EXPECT_EQ(other.seen[2].code, vnAllObjectsChanged);
    EXPECT_FALSE(other.seen[2].hasObject);
    ASSERT_EQ(sender.seen.size(), 1u) << "only the notification sent to all reaches the sender";
    EXPECT_EQ(sender.seen[0].code, vnObjectAdded);
}
