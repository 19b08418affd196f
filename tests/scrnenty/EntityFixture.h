/*
 * Adds a stored object to a drawing and hands back the screen entities made for it, typed, so that
 * a test can check their geometry. The drawing is made on first need and kept by the fixture, so
 * later calls add to the same one. The other helpers build points, turn world positions into
 * pixels and reach the line or text data behind an entity.
 */
#pragma once
// Screen entities of stored objects in a drawing without a window, or in a window that shows one world
// unit a pixel.

#include "cadwindow/CadFixture.h"

#include "SCRNENTY/FPlanScreenEntities.h"

#include <vector>

class EntityFixture : public CadFixture {
protected:
    static FPoint Pt(float x, float y, float z = 0) {
        FPoint p;
        p.x.value = x;
        p.y.value = y;
        p.z.value = z;
        return p;
    }
    // The entities of an object, in the order they were added.
    template <class E = FVEPObjectScreenEntity> std::vector<E*> EntitiesOf(FPolylineObject* object) {
        // A drawing that is already there is used as it stands; only a new one gets the null
        // window.
        if (!drawing)
            drawing = std::make_unique<FQZData>(doc, HWND(nullptr));
        drawing->UpdateObject(object, QZ_ADD, true, false);
        PtOnDemand<FPolylineObject> ref;
        ref.SetTarget(object);
        FScreenEntityList list;
        drawing->FindEntitiesOfObject(list, ref);
        std::vector<E*> out;
        // An entity that is not an E goes in as nullptr, so the vector's size still counts every
        // entity found.
        for (FScreenEntity* e : list)
            out.push_back(dynamic_cast<E*>(e));
        return out;
    }
    // A window of 640 x 480 pixels on world (0, 0) - (640, 480).
    void OneToOne() {
        ShowAll();
        window->ZoomToWindow(Pt(0, 0), Pt(640, 480));
    }
    // On failure the expectation is recorded but the test goes on, with whatever px and py then
    // hold.
    TPoint Screen(float x, float y) {
        int16 px = 0, py = 0;
        EXPECT_TRUE(window->WorldPointToScreen(Pt(x, y), px, py));
        return {px, py};
    }

    // The cast is unchecked: the entity must be a text, since data is read as one whatever its
    // type says.
    static QZ_PNT_3D TextAt(const QZ_ENTITY* text) { return static_cast<QZ_TEXT_ENT*>(text->data)->insert; }
    static std::string TextOf(const QZ_ENTITY* text) {
        const char* v = static_cast<QZ_TEXT_ENT*>(text->data)->value;
        return v ? v : "";
    }
    static QZ_LINE_ENT& LineOf(const QZ_ENTITY* line) { return *static_cast<QZ_LINE_ENT*>(line->data); }
};

// Evaluates p three times, so give it an expression without side effects.
#define EXPECT_PNT(p, ex, ey, ez)                                                                            \
    do {                                                                                                     \
        EXPECT_NEAR((p).x, ex, 1e-4);                                                                        \
        EXPECT_NEAR((p).y, ey, 1e-4);                                                                        \
        EXPECT_NEAR((p).z, ez, 1e-4);                                                                        \
    } while (0)
