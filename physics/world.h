#pragma once
/// @file
/// TPhysics: the world. One per process at a time, the current world; every
/// operation is type-level and acts on it. With no current world (before the
/// first Create, after Free) the operations do nothing: setters and drawing
/// return 0, queries return 0 and leave their outputs as they were.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "physics/constraint.h"
#include "physics/mass.h"
#include "physics/query.h"
#include "physics/step/solver_math.h"
#include "physics/world_state.h"
#include "physics/zone.h"
#include "platform/object.h"

class TImage;

/// The world: bounds, gravity, friction, iterations, the grid and the view.
/// Every operation is type-level and acts on the current world (currentWorld);
/// operations without a result return 0.
class TPhysics : public TObject, public std::enable_shared_from_this<TPhysics> {
public:
    static constexpr int MAX_GRID = 64;  ///< the grid array is always MAX_GRID x MAX_GRID

    /// A constructed world: no bounds, no gravity, grid unused, identity view
    /// on the current graphics mode. Create is the way to make the world.
    TPhysics();
    ~TPhysics() override;
    TPhysics(const TPhysics&) = delete;
    TPhysics& operator=(const TPhysics&) = delete;

    ///@{
    /// Bottom-right and top-left corners of the world box.
    float boundsMaxX = 0, boundsMaxY = 0;
    float boundsMinX = 0, boundsMinY = 0;
    ///@}
    float friction = 1.0f;                 ///< world friction in bounds contacts
    ///@{
    /// Gravity, world units per step squared.
    float gravityX = 0, gravityY = 0;
    ///@}
    int i = 0;                             ///< solver iterations per Update
    int gridon = 0;                        ///< non-zero: mass pairs come from the grid
    /// [gx][gy]. On cache lines of its own: threads of a split step file
    /// masses in the cells at once while they all read the settings around it.
    alignas(64) TGridCell shiftgrid[MAX_GRID][MAX_GRID];
    alignas(64) int gridsize = 0;          ///< cells used per axis
    ///@{
    /// Grid cells per world unit along x and y.
    float ratiox = 0, ratioy = 0;
    ///@}
    ///@{
    /// View: screen = offset + [I; J] * world. The screen position of the world origin.
    float drawOffsetX = 0, drawOffsetY = 0;
    ///@}
    float drawScale = 1.0f;                ///< screen pixels per world unit
    ///@{
    /// The world point at the screen centre.
    float centerX = 0, centerY = 0;
    ///@}
    float drawRot = 0;                     ///< degrees, clockwise on screen
    ///@{
    /// The view matrix: rows (drawIX, drawIY) and (drawJX, drawJY), zoom included.
    float drawIX = 1.0f, drawIY = 0;
    float drawJX = 0, drawJY = 1.0f;
    ///@}

    static inline std::shared_ptr<TPhysics> currentWorld;           ///< the world; none before Create and after Free
    static inline std::shared_ptr<TMassList> massList;              ///< active masses
    static inline std::shared_ptr<TConstraintList> constraintList;  ///< active constraints
    static inline std::shared_ptr<TZoneList> zoneList;              ///< zones

    /// A fresh world with fresh empty lists, made current. Bounds (0, 0) to
    /// (boundsMaxX, boundsMaxY); note gravityY comes before gravityX.
    static std::shared_ptr<TPhysics> Create(float boundsMaxX, float boundsMaxY, float gravityY,
                                            float gravityX, int iterations);
    /// World units per step squared; y down.
    static int SetGravity(float x, float y);
    /// Solver iterations per Update: constraints, bounds, zones and mass pairs each time.
    static int SetIterations(int n);
    /// Any two opposite corners.
    static int SetBounds(float x1, float y1, float x2, float y2);
    /// The box's corners, top-left then bottom-right.
    static int GetBounds(float& minX, float& minY, float& maxX, float& maxY);
    /// Friction of the world bounds in contacts, as a mass's: 0..1.
    static int SetFriction(float f);
    /// Non-zero: mass pairs come from the grid (see SetGridSize); 0: every pair is tested.
    static int UseShiftedGrid(int on);
    /// Cells per axis clamped to 8..64, sized to the bounds of the moment.
    static int SetGridSize(int n);
    /// The threads a step may use, for every world of the process from the
    /// next step on: 0 or less, one per usable core (the default); 1, the
    /// calling thread alone; more, at most n. A step uses more than one only
    /// with the grid on, in a world big enough to gain from it, and while no
    /// code of the caller's can run in it: no hook on the collision event id,
    /// no zone of a derived class or with a response of the caller's, and no
    /// event posted since the last step. The result is the same to the bit
    /// for every count.
    static int SetThreads(int n);
    /// The count in force: the cores for a setting of 0 or less, else the setting.
    static int GetThreads();

    /// The view: the world point shown at the centre of the screen.
    static int SetDrawCoords(float x, float y);
    /// Screen pixels per world unit.
    static int SetDrawZoom(float z);
    /// Degrees; positive turns the picture clockwise on the screen.
    static int SetDrawRotation(float deg);
    /// Recomputes the view matrix and offset, reading the graphics size anew.
    static int UpdateTransform();
    ///@{
    /// The pointer position in world coordinates.
    /// The pointer position in world coordinates.
    static float MouseX();
    static float MouseY();
    ///@}
    ///@{
    /// A screen point mapped back to world x and y.
    static float SimX(float sx, float sy);
    static float SimY(float sx, float sy);
    ///@}
    /// World-coordinate drawing; each leaves the drawing state as it found it.
    static int DrawImage(const std::shared_ptr<TImage>& image, float x, float y, int frame);
    /// xy: x0, y0, x1, y1, ... relative to (x, y), world units.
    static int DrawPoly(const std::vector<float>& xy, float x, float y);
    ///@{
    /// A line between two world points, or a filled oval or rectangle whose
    /// top-left corner is a world point and whose size is in world units;
    /// in the caller's colour.
    static int DrawLine(float x1, float y1, float x2, float y2);
    static int DrawOval(float x, float y, float w, float h);
    static int DrawRect(float x, float y, float w, float h);
    ///@}
    ///@{
    /// A world point mapped to screen x and y.
    static float ScreenX(float x, float y);
    static float ScreenY(float x, float y);
    ///@}

    /// The first thing the segment from (x1, y1) to (x2, y2) meets: the
    /// circle of an active mass or the outline of a zone, boundaries
    /// included. A segment that starts inside a circle, or in the solid of a
    /// FILL or HOLE zone, meets it at fraction 0. Objects of group `group`
    /// are skipped; 0 skips none. 1 with the hit in `hit`; 0 when nothing is
    /// met, `hit` untouched. Of hits at the same fraction, masses come before
    /// zones, each in the order of its list. Changes nothing in the world.
    static int RayCast(float x1, float y1, float x2, float y2, int group, TRayHit& hit);
    /// Every object the segment meets, as RayCast finds it, by fraction (at
    /// most one hit per object).
    static std::vector<TRayHit> RayCastAll(float x1, float y1, float x2, float y2, int group);
    /// The active masses whose circles meet the box with corners (x1, y1)
    /// and (x2, y2), touching included, in the order of the mass list.
    static std::vector<std::shared_ptr<TMass>> QueryBox(float x1, float y1, float x2, float y2);
    /// The active masses whose circles hold the point (boundary included),
    /// in list order, then the zones whose solid holds it: inside a FILL
    /// zone, outside a HOLE zone; LINE and LOOP zones never.
    static std::vector<ObjectPtr> QueryPoint(float x, float y);

    /// One step: move, flush the events, then i solver iterations.
    static int Update();
    /// Drops the current world and its lists; listed objects are not told.
    static int Free();

    /// The whole state of the current world, in memory (see TWorldState);
    /// none when there is no world.
    static std::shared_ptr<TWorldState> SaveState();
    /// Puts the world back as `state` saved it, in place: handles stay
    /// valid and see the saved values, objects that left the lists since
    /// come back, and objects listed since leave the lists (their holders
    /// keep them). 0; -1, changing nothing, for none, for a state of a world
    /// that has since been freed or replaced, or while a step runs (from a
    /// hook or a zone response).
    static int RestoreState(const std::shared_ptr<TWorldState>& state);
    /// A 64-bit FNV-1a hash of the world's state, the same on every machine
    /// and build for the same state; 0 with no world. See StateHash in
    /// physics/world_state.h for what it covers, in which order.
    static uint64_t StateHash();

private:
    friend class TColEvent;
    uint64_t namedInQueue_ = 0;  // the event queue's naming round in which a queued contact named it
};

namespace kinetra {

/// The masses filed in the cells of the world's grid size, holes left out.
inline size_t FiledMasses(const TPhysics& world) {
    const int size = std::clamp(world.gridsize, 1, TPhysics::MAX_GRID);
    size_t filed = 0;
    for (int gx = 0; gx < size; ++gx)
        for (int gy = 0; gy < size; ++gy) filed += world.shiftgrid[gx][gy].Count();
    return filed;
}

/// The number (gx * MAX_GRID + gy) of `cell` among the world's cells, or -1
/// when it is none of them (another world's cell, or none).
inline int32_t CellNumber(const TPhysics& world, const TGridCell* cell) {
    const auto first = reinterpret_cast<uintptr_t>(&world.shiftgrid[0][0]);
    const auto at = reinterpret_cast<uintptr_t>(cell);
    constexpr uintptr_t COUNT = TPhysics::MAX_GRID * TPhysics::MAX_GRID;
    if (at < first || at >= first + COUNT * sizeof(TGridCell)) return -1;
    return static_cast<int32_t>((at - first) / sizeof(TGridCell));
}

/// TMass::AddToGrid on a slot: files the mass in the cell of its position,
/// at the end of the cell. The cell's reference to the mass is the caller's.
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
