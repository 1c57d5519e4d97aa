#pragma once
/// @file
/// TZone: static level geometry, a polyline or polygon given by its vertices in
/// local coordinates and placed in the world by a position, a rotation and a
/// scale. Masses collide with it; it never moves by itself. Every zone that is
/// created, loaded or copied is listed in the world's zoneList, which the
/// world walks on every solver iteration, handing each unfrozen mass that the
/// group rule lets through to the zone's Collide.

#include <memory>
#include <string>
#include <vector>

#include "physics/list.h"
#include "platform/image.h"
#include "platform/object.h"

class TMass;
class TQuadTree;
class TZoneIndex;
namespace kinetra {
struct StateAccess;
}

/// Static geometry: a polyline or polygon of a style (LINE, LOOP, FILL,
/// HOLE), placed by a position, rotation and scale. Listed in the world when
/// made; operations without a result return 0.
class TZone : public TObject, public std::enable_shared_from_this<TZone> {
public:
    /// Styles; the comment says where a mass may not be.
    static constexpr int LINE = 0;  ///< open polyline: the line itself, from both sides
    static constexpr int LOOP = 1;  ///< closed outline: the outline; the inside is free
    static constexpr int FILL = 2;  ///< closed polygon: the inside
    static constexpr int HOLE = 3;  ///< closed polygon: everything outside it

    /// A collision response: called once per contact with the unit push
    /// direction (nx, ny) and the depth; expected to move the mass.
    using Response = int (*)(TZone& zone, TMass& mass, float nx, float ny, float depth);

    /// A zone with no vertices, in no list; Create and Load are the ways to
    /// make a usable one.
    TZone() = default;
    ~TZone() override;
    TZone(const TZone&) = delete;
    TZone& operator=(const TZone&) = delete;

    std::string name;              ///< free label; "Zone" after Create
    std::vector<float> origArea;   ///< local vertices x0, y0, x1, y1, ...
    /// The vertices scaled and rotated, not translated: always the transform
    /// of origArea. Change it through the operations, which keep the
    /// collision index in step with it.
    std::vector<float> area;
    int style = LINE;              ///< LINE, LOOP, FILL or HOLE
    float friction = 0;            ///< 0..1 through Create and SetFriction
    ///@{
    /// The position, added to every area point.
    float offsetX = 0, offsetY = 0;
    ///@}
    float angle = 0;               ///< degrees
    ///@{
    /// Scale of the vertices along x and y.
    float scaleX = 1, scaleY = 1;
    ///@}
    ///@{
    /// Colour, 0..1.
    float red = 1, green = 1, blue = 1;
    ///@}
    float alpha = 1;               ///< opacity factor, unclamped
    int blend = 1;                 ///< platform blend mode used by Draw
    int colGroup = -1;             ///< collision group
    Response ColResponse = ColDefault;  ///< the collision response (OverrideCollision)
    std::shared_ptr<const TQuadTree> quadTree;  ///< over area; shared between copies
    int qtLevel = 0;               ///< depth the tree was last built with
    ImagePtr image;                ///< drawn instead of the outline; shared
    ///@{
    /// The image's scale along x and y.
    float imgScaleX = 1, imgScaleY = 1;
    ///@}
    TListEntry<TZone> link;        ///< entry in the world's zoneList

    /// None for fewer than two vertices or an odd number of floats. Otherwise
    /// a zone named "Zone" over `verts` (kept as origArea), friction clamped to
    /// 0..1, group -1 resolved to a fresh group, listed in the world, with its
    /// quadtree built at depth qtLevel.
    static std::shared_ptr<TZone> Create(std::vector<float> verts, int style, float friction,
                                         int colGroup, int qtLevel);
    /// Reads a zone file into a new listed zone; none when the file is
    /// missing, unreadable or damaged.
    static std::shared_ptr<TZone> Load(const std::string& path);
    /// Writes the zone file. A path without an extension gets ".knz". The
    /// old file is replaced only once the new one is complete. The backup
    /// looks at the path as given: with `backup`, a file at `path` is first
    /// copied to path + ".bak"; a file at `path` that is not the file written
    /// (the path had no extension) is then removed, and "level" over an
    /// existing "level.knz" replaces it without a backup. The image goes into
    /// the file with `embedImage`, else beside it as the path without its
    /// extension + "_img.png".
    /// @return 0 when the file (and its image file) is written and in place;
    /// -1 when it is not: a folder at the path, no folder for it, a write
    /// that failed (a full disk), or a backup that could not be made. After
    /// -1 the old files are as they were.
    int Save(const std::string& path, int backup, int embedImage);
    /// A listed copy sharing the quadtree, the image and the group.
    std::shared_ptr<TZone> Copy() const;

    ///@{
    /// The free label, saved in the file.
    int SetName(const std::string& s);
    std::string GetName() const { return name; }
    ///@}
    ///@{
    /// Friction in contacts, 0..1 (clamped).
    int SetFriction(float f);
    float GetFriction() const { return friction; }
    ///@}
    /// The quadtree keeps the style it was built with until CalcQuadTree.
    int SetStyle(int s);
    /// LINE, LOOP, FILL or HOLE.
    int GetStyle() const { return style; }
    /// Places the zone: every area point is drawn and collided at offset + point.
    int Position(float x, float y);
    /// Shifts the position.
    int Move(float dx, float dy);
    ///@{
    /// The position (GetX is GetPositionX, GetY is GetPositionY).
    float GetPositionX() const { return offsetX; }
    float GetPositionY() const { return offsetY; }
    float GetX() const { return offsetX; }
    float GetY() const { return offsetY; }
    ///@}
    /// Sets the rotation, degrees (clockwise on screen), about the local origin.
    int Rotate(float deg);
    /// Adds to the rotation, degrees.
    int Turn(float deg);
    /// Degrees.
    float GetRotation() const { return angle; }
    ///@{
    /// Scale of the vertices along x and y.
    int SetScale(float sx, float sy);
    int GetScale(float& sx, float& sy) const;
    ///@}
    /// Components 0..255, clamped.
    int SetColor(int r, int g, int b);
    /// Components 0..255.
    int GetColor(int& r, int& g, int& b) const;
    ///@{
    /// Opacity factor used by Draw: any value is stored and given back, and
    /// Draw clamps the product with the drawing alpha to 0..1.
    int SetAlpha(float a);
    float GetAlpha() const { return alpha; }
    ///@}
    ///@{
    /// The platform blend mode used by Draw.
    int SetBlend(int mode);
    int GetBlend() const { return blend; }
    ///@}

    /// Vertices in origArea.
    int VertCount() const;
    ///@{
    /// Adds a vertex (local coordinates) at the end or at the start.
    int VertAddLast(float x, float y);
    int VertAddFirst(float x, float y);
    ///@}
    /// 0 <= index <= VertCount(); VertCount() appends.
    int VertInsert(int index, float x, float y);
    /// The removals keep at least two vertices.
    int VertRemoveLast();
    ///@{
    /// Removes the first vertex, or the one at index; never below two.
    int VertRemoveFirst();
    int VertRemove(int index);
    ///@}
    /// Moves vertex index to (x, y), local coordinates; nothing out of range.
    int VertPosition(int index, float x, float y);
    /// Local coordinates; outputs untouched for an index out of range.
    int VertGetPosition(int index, float& x, float& y) const;
    /// The caller passes 0 <= index < VertCount().
    float VertGetX(int index) const;
    float VertGetY(int index) const;  ///< the same for y

    /// Rebuilds the quadtree over the bounding box of area grown by 1.
    int CalcQuadTree(int level);
    /// The depth the quadtree was last built with.
    int GetQTLevel() const { return qtLevel; }
    /// A copy of area: the vertices scaled and rotated, not translated.
    std::vector<float> GetArea() const { return area; }
    /// -1 takes a fresh group (shared with masses); others are stored.
    int SetColGroup(int g);
    /// The collision group.
    int GetColGroup() const { return colGroup; }
    /// Takes the zone out of the world's list; again, nothing happens.
    int Free();
    ///@{
    /// The image drawn instead of the outline; none draws the outline.
    int ImageSet(const ImagePtr& img);
    ImagePtr ImageGet() const { return image; }
    ///@}
    ///@{
    /// The image's scale along x and y.
    int ImageSetScale(float sx, float sy);
    int ImageGetScale(float& sx, float& sy) const;
    ///@}

    /// The image, or else the outline or polygon, through the world's view;
    /// the drawing state comes back as it was.
    int Draw();
    /// The quadtree's leaves; nothing for a zone without a tree.
    int DrawQuadTree(int filled);
    /// fn replaces ColDefault; none puts it back.
    int OverrideCollision(Response fn);
    /// Recomputes area from origArea, scale and angle.
    int UpdateArea();

    /// Resolves the contact of the mass with this zone: at most one contact,
    /// at the closest point of the boundary, handed to ColResponse and posted
    /// as a MASS_ZONE event. Groups and frozen state are the caller's test.
    /// Virtual so that tests can watch the world's calls.
    virtual int Collide(const std::shared_ptr<TMass>& mass);
    /// The same on a mass held by reference.
    int Collide(TMass& mass);
    /// Collide in two halves, for the world step, which tests a mass by its
    /// numbers alone: whether the circle of radius r at (mx, my) touches the
    /// zone, and where (the closest point, the normal along which it is
    /// pushed out, and the depth); then the response and the event.
    struct ZoneContact {
        ///@{
        /// The closest point, the unit push direction and the depth.
        float x, y, nx, ny, depth;
        ///@}
    };
    /// Whether the circle touches the zone, and where (contact).
    bool Touches(float mx, float my, float r, ZoneContact& contact) const;
    /// Runs the collision response for the contact and emits its MASS_ZONE event.
    void Respond(TMass& mass, const ZoneContact& contact);
    /// Builds what Touches reads on first use, so that several threads may
    /// then call Touches at once.
    void PrepareTouches() const;
    /// Whether a step may take this zone's contacts on any thread: a zone of
    /// this class with the default response, which runs nothing of the caller's.
    bool RunsNoOutsideCode() const;
    /// Push out along n by depth, then contact friction on the current position.
    static int ColDefault(TZone& zone, TMass& mass, float nx, float ny, float depth);
    /// ColDefault without noting the move for queries: a step's own contacts,
    /// whose step changes the query stamps anyway. Split bands would otherwise
    /// all write the one shared move count.
    static void PushOut(TZone& zone, TMass& mass, float nx, float ny, float depth);

    /// The exact test of Collide over every edge, without the quadtree and the
    /// collision index; for checking that both agree. Fills the closest point,
    /// and the winding sum for FILL and HOLE (0 otherwise).
    void ClosestPointByWalk(float mx, float my, float& cx, float& cy, float& best,
                            int& winding) const;
    /// The same through the collision index, for zones that have one.
    void ClosestPointByIndex(float mx, float my, float& cx, float& cy, float& best,
                             int& winding) const;
    /// The collision index over area, built on first use and shared with
    /// copies; none for a zone too small to gain from it.
    const TZoneIndex* Index() const;

private:
    friend struct kinetra::StateAccess;  // puts back saved vertex arrays
    friend class TColEvent;
    uint64_t namedInQueue_ = 0;  // the event queue's naming round in which a queued contact named it
    /// Transform of one local point by scale and angle.
    void Transform(float x, float y, float& ax, float& ay) const;
    /// Called whenever area changed: the collision index is rebuilt lazily.
    void AreaChanged();

    /// Built from area on first use and shared with copies; none when the zone
    /// is too small to gain from it.
    mutable std::shared_ptr<const TZoneIndex> index_;
    mutable bool indexBuilt_ = false;
};

/// The list type of the world's zones (TPhysics::zoneList).
using TZoneList = TObjectList<TZone, &TZone::link>;
