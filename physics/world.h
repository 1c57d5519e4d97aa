#pragma once
// TPhysics: the world. One per process at a time, the current world; every
// operation is type-level and acts on it. With no current world (before the
// first Create, after Free) the operations do nothing: setters and drawing
// return 0, queries return 0 and leave their outputs as they were.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/step/solver_math.h"
#include "physics/zone.h"
#include "platform/object.h"

class TImage;

class TPhysics : public TObject, public std::enable_shared_from_this<TPhysics> {
public:
    static constexpr int MAX_GRID = 64;  // the grid array is always MAX_GRID x MAX_GRID

    // A constructed world: no bounds, no gravity, grid unused, identity view
    // on the current graphics mode. Create is the way to make the world.
    TPhysics();
    ~TPhysics() override;
    TPhysics(const TPhysics&) = delete;
    TPhysics& operator=(const TPhysics&) = delete;

    float boundsMaxX = 0, boundsMaxY = 0;  // bottom-right of the world box
    float boundsMinX = 0, boundsMinY = 0;  // top-left
    float friction = 1.0f;                 // world friction in bounds contacts
    float gravityX = 0, gravityY = 0;      // world units per step squared
    int i = 0;                             // solver iterations per Update
    int gridon = 0;                        // non-zero: mass pairs come from the grid
    TGridCell shiftgrid[MAX_GRID][MAX_GRID];  // [gx][gy]
    int gridsize = 0;                      // cells used per axis
    float ratiox = 0, ratioy = 0;          // cells per world unit
    // View: screen = offset + [I; J] * world.
    float drawOffsetX = 0, drawOffsetY = 0;
    float drawScale = 1.0f;                // screen pixels per world unit
    float centerX = 0, centerY = 0;        // world point at the screen centre
    float drawRot = 0;                     // degrees, clockwise on screen
    float drawIX = 1.0f, drawIY = 0;
    float drawJX = 0, drawJY = 1.0f;

    static inline std::shared_ptr<TPhysics> currentWorld;
    static inline std::shared_ptr<TMassList> massList;              // active masses
    static inline std::shared_ptr<TConstraintList> constraintList;  // active constraints
    static inline std::shared_ptr<TZoneList> zoneList;              // zones

    // A fresh world with fresh empty lists, made current. Bounds (0, 0) to
    // (boundsMaxX, boundsMaxY); note gravityY comes before gravityX.
    static std::shared_ptr<TPhysics> Create(float boundsMaxX, float boundsMaxY, float gravityY,
                                            float gravityX, int iterations);
    static int SetGravity(float x, float y);
    static int SetIterations(int n);
    // Any two opposite corners.
    static int SetBounds(float x1, float y1, float x2, float y2);
    static int GetBounds(float& minX, float& minY, float& maxX, float& maxY);
    static int SetFriction(float f);
    static int UseShiftedGrid(int on);
    // Cells per axis clamped to 8..64, sized to the bounds of the moment.
    static int SetGridSize(int n);

    // View.
    static int SetDrawCoords(float x, float y);
    static int SetDrawZoom(float z);
    static int SetDrawRotation(float deg);
    static int UpdateTransform();
    // The pointer position in world coordinates.
    static float MouseX();
    static float MouseY();
    // Screen point to world.
    static float SimX(float sx, float sy);
    static float SimY(float sx, float sy);
    // World-coordinate drawing; each leaves the drawing state as it found it.
    static int DrawImage(const std::shared_ptr<TImage>& image, float x, float y, int frame);
    // xy: x0, y0, x1, y1, ... relative to (x, y), world units.
    static int DrawPoly(const std::vector<float>& xy, float x, float y);
    static int DrawLine(float x1, float y1, float x2, float y2);
    static int DrawOval(float x, float y, float w, float h);
    static int DrawRect(float x, float y, float w, float h);
    // World point to screen.
    static float ScreenX(float x, float y);
    static float ScreenY(float x, float y);

    // One step: move, flush the events, then i solver iterations.
    static int Update();
    // Drops the current world and its lists; listed objects are not told.
    static int Free();
};

namespace kinetra {

// TMass::AddToGrid on a slot: files the mass in the cell of its position,
// at the end of the cell. The cell's reference to the mass is the caller's.
inline void FileInGrid(TPhysics& world, int32_t slot) {
    MassHot& hot = MassStore::Hot(slot);
    MassCold& cold = MassStore::Cold(slot);
    // The field may hold anything; the cells that exist are the bound.
    const int last = std::clamp(world.gridsize, 1, TPhysics::MAX_GRID) - 1;
    cold.gridx = CellIndex(hot.posX, world.ratiox, last);
    cold.gridy = CellIndex(hot.posY, world.ratioy, last);
    world.shiftgrid[cold.gridx][cold.gridy].RefileSlot(slot);
}

}  // namespace kinetra
