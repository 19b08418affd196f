/*
 * Gives each run view its caption, its properties and its part in the exchange of notifications. A
 * sender fills a record on its own stack and passes its address through the document to the other
 * views, where HandleNotification casts it back according to the code and calls one virtual
 * answer. The code therefore decides what the item is, and sender and receiver must agree on it.
 * Properties 1 and 2 are left to the platform view, and 3 to 5 are answered here.
 */
#include "UI/views/FVEPView.h"

#include "NOBJECT/FBarrierDesign.h"
#include "NOBJECT/document/FVEPDocument.h"

#include <cstring>

namespace {
// The position in this table plus 3 is the property index, so the order must match the cases in
// GetProperty.
const char* const kOwnProperties[] = {"View Type", "Shrink To View", "Icon ID"};
} // namespace

std::string WindowTitleWithIndex(const std::string& text, int index) {
    // Index 0 or below adds nothing; "Run1" with index 2 becomes "Run1:2".
    return index > 0 ? text + ":" + std::to_string(index) : text;
}

FVEPView::FVEPView(FVEPDocument& document) : TView(document) {
    FVEPView::SetDirty(false, true);
}

FVEPView::~FVEPView() = default;

FVEPDocument* FVEPView::GetVEPDocument() const {
    return dynamic_cast<FVEPDocument*>(&GetDocument());
}

bool FVEPView::SetDocTitle(const char*, int index) {
    // Only the number is kept; the name is ignored. TitleIndex hands it out later.
    titleIndex = int16(index);
    return false;
}

std::string FVEPView::FormatCaption(const char* docname, int index) {
    // For a view named "Skew Section", docname "Run1" and index 2 give "Skew Section : Run1:2". A
    // null docname counts as empty.
    std::string text = std::string(GetViewName()) + " : " + (docname ? docname : "");
    return WindowTitleWithIndex(text, index);
}

int FVEPView::FindProperty(const char* name) {
    // The platform's names win, and 0 means not found. "Icon ID", at position 2 in the table,
    // gives 5.
    if (int index = TView::FindProperty(name))
        return index;
    for (int i = 0; i < 3; ++i)
        if (name && std::strcmp(name, kOwnProperties[i]) == 0)
            return i + 3;
    return 0;
}

int FVEPView::PropertyFlags(int index) {
    if (index <= 2)
        return TView::PropertyFlags(index);
    if (index == 3)
        return pfGetText | pfConstant;
    if (index == 4 || index == 5)
        return pfGetBinary | pfConstant;
    return 0;
}

const char* FVEPView::PropertyName(int index) {
    if (index <= 2)
        return TView::PropertyName(index);
    return index <= 5 ? kOwnProperties[index - 3] : nullptr;
}

int FVEPView::GetProperty(int index, void* dest, int textlen) {
    switch (index) {
    case 3: {
        if (textlen <= 0 || !dest)
            return 0;
        const char* text = GetViewTypeName();
        const int n = int(std::strlen(text));
        // textlen does not count the terminator, so dest needs textlen + 1 bytes. With "Table
        // Dialog" and textlen 5, "Table" is copied, the zero goes to dest[5] and 12 is returned,
        // which tells the caller that the text was cut.
        const int copy = n < textlen ? n : textlen;
        std::memcpy(dest, text, std::size_t(copy));
        static_cast<char*>(dest)[copy] = '\0';
        return n;
    }
    case 4:
    case 5: {
        // Binary only: a text request gets nothing.
        if (textlen != 0 || !dest)
            return 0;
        // The 16-bit member is widened first, so dest must have room for a whole int.
        const int value = index == 4 ? shrinkToView : iconId;
        std::memcpy(dest, &value, sizeof value);
        return 0;
    }
    default:
        return TView::GetProperty(index, dest, textlen);
    }
}

void FVEPView::SetDirty(bool isDirty, bool) {
    dirty = isDirty ? 1 : 0;
}

bool FVEPView::IsViewNamed(const char* text) {
    return text && std::strcmp(text, GetViewName()) == 0;
}

bool FVEPView::HandleNotification(int code, std::intptr_t item) {
    // The cast is made for every code but means something only in the branches that pass record
    // on. For vnIsViewNamed the item is a string, and for vnCommit and vnRevert it is a plain
    // flag.
    auto* record = reinterpret_cast<ViewNotificationStruct*>(item);
    switch (code) {
    case vnIsViewNamed:
        return IsViewNamed(reinterpret_cast<const char*>(item));
    case vnObjectPendingEdit:
        return Notification35(reinterpret_cast<ObjectEditQueryStruct*>(item));
    case vnObjectSelected:
        return VnObjectSelected(record);
    case vnNotification22:
        return Notification22(record);
    case vnObjectAdded:
        return VnObjectAdded(record);
    case vnObjectDeleted:
        return VnObjectDeleted(record);
    case vnObjectChanged:
        return VnObjectChanged(record);
    case vnObjectPerturbed:
        return VnObjectPerturbed(reinterpret_cast<PerturbNotificationStruct*>(item));
    case vnAllObjectsChanged:
        return VnAllObjectsChanged(record);
    case vnResultsDiscarded:
        return VnResultsDiscarded(item);
    case vnPreferencesChanged:
        return VnPreferencesChanged(item);
    case vnUnitsChanged:
        return VnUnitsChanged(item);
    case vnUnitsChanging:
        return VnUnitsChanging(item);
    case vnRunReverted:
        return VnRunReverted(item);
    case vnIsDirty:
        return VnIsDirty();
    case vnCommit:
        return VnCommit(item != 0);
    case vnRevert:
        return VnRevert(item != 0);
    default:
        // Codes without a case above, such as vnCenterOnItem and vnSelectSegments, also end up
        // here.
        return TView::HandleNotification(code, item);
    }
}

void FVEPView::NotifyObject(FObject* object, PtObject* second, int code, int16 value, bool notifySelf) {
    ViewNotificationStruct record;
    // A null object is reported as kViewOther with an empty reference.
    record.viewType = object ? object->GetKind() : int16(kViewOther);
    record.object.SetTarget(object);
    record.second.SetTarget(second);
    record.value = value;
    // The record lives only until this call returns, so a receiver must not keep its address. The
    // last argument names the view to leave out; null leaves out none.
    GetDocument().NotifyViews(code, reinterpret_cast<std::intptr_t>(&record), notifySelf ? nullptr : this);
}

void FVEPView::NotifyCode(int code, int16 value, bool notifySelf) {
    ViewNotificationStruct record;
    // The kind stays kViewOther and both references stay empty, so receivers get only the code and
    // the value.
    record.value = value;
    GetDocument().NotifyViews(code, reinterpret_cast<std::intptr_t>(&record), notifySelf ? nullptr : this);
}

void FVEPView::NotifyPerturbation(FBarrierDesign* design, FBarrierWrapper* wrapper, FPerturb* perturbation,
                                  int16 previous, int16 other, bool notifySelf) {
    PerturbNotificationStruct record;
    record.design.SetTarget(design);
    record.wrapper.SetTarget(wrapper);
    record.perturbation.SetTarget(perturbation);
    // Both numbers are int16 and the parameters come as previous, then other; swapped arguments
    // would compile without complaint.
    record.other = other;
    record.previous = previous;
    GetDocument().NotifyViews(vnObjectPerturbed, reinterpret_cast<std::intptr_t>(&record),
                              notifySelf ? nullptr : this);
}
