#include "physics/zone.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "physics/colevent.h"
#include "physics/file_fields.h"
#include "physics/mass.h"
#include "physics/quadtree.h"
#include "physics/world.h"
#include "physics/query/mass_moves.h"
#include "physics/zone_index.h"
#include "platform/draw.h"
#include "platform/filesys.h"
#include "platform/hooks.h"
#include "platform/mathx.h"
#include "platform/safe_file.h"
#include "platform/stream.h"

namespace {

constexpr char MAGIC[] = "ZONE";
constexpr int VERSION = 111;
constexpr int EMBED_COMPRESSION = 9;
constexpr int COMPANION_COMPRESSION = 5;
const char* const DEFAULT_EXT = ".knz";
constexpr int SAVE_FAILED = -1;
const char* const COMPANION_SUFFIX = "_img.png";

// Float to int towards zero; values beyond the int range saturate and NaN
// gives 0, where a plain conversion would be undefined. Loaded colours are
// not clamped, so they can be anything.
int TruncToInt(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

int TakeGroup(int g) { return g == -1 ? TMass::nextColGroup-- : g; }

}  // namespace

TZone::~TZone() = default;

// ---- creation ----

std::shared_ptr<TZone> TZone::Create(std::vector<float> verts, int style, float friction,
                                     int colGroup, int qtLevel) {
    if (verts.size() < 4 || verts.size() % 2 != 0) return nullptr;
    auto zone = std::make_shared<TZone>();
    zone->name = "Zone";
    zone->area = verts;  // scale 1 and angle 0: the transform is the identity
    zone->origArea = std::move(verts);
    zone->style = style;
    zone->friction = platform::Clamp01(friction);
    zone->colGroup = TakeGroup(colGroup);
    if (TZoneList* zones = TPhysics::zoneList.get()) zones->Append(zone);
    zone->CalcQuadTree(qtLevel);
    return zone;
}

std::shared_ptr<TZone> TZone::Copy() const {
    auto zone = std::make_shared<TZone>();
    zone->name = name;
    zone->origArea = origArea;
    zone->area = area;
    zone->style = style;
    zone->friction = friction;
    zone->offsetX = offsetX;
    zone->offsetY = offsetY;
    zone->angle = angle;
    zone->scaleX = scaleX;
    zone->scaleY = scaleY;
    zone->red = red;
    zone->green = green;
    zone->blue = blue;
    zone->alpha = alpha;
    zone->blend = blend;
    zone->colGroup = colGroup;
    zone->qtLevel = qtLevel;
    zone->imgScaleX = imgScaleX;
    zone->imgScaleY = imgScaleY;
    zone->ColResponse = ColResponse;
    zone->quadTree = quadTree;
    zone->image = image;
    // The same area: the same index, built or not.
    zone->index_ = index_;
    zone->indexBuilt_ = indexBuilt_;
    if (TZoneList* zones = TPhysics::zoneList.get()) zones->Append(zone);
    return zone;
}

int TZone::Free() {
    // The list may hold the last reference: nothing of this zone is touched
    // after the removal.
    TZoneList::Remove(*this);
    return 0;
}

// ---- plain settings ----

int TZone::SetName(const std::string& s) {
    name = s;
    return 0;
}

int TZone::SetFriction(float f) {
    friction = platform::Clamp01(f);
    return 0;
}

int TZone::SetStyle(int s) {
    style = s;
    return 0;
}

int TZone::Position(float x, float y) {
    offsetX = x;
    offsetY = y;
    return 0;
}

int TZone::Move(float dx, float dy) {
    offsetX += dx;
    offsetY += dy;
    return 0;
}

int TZone::Rotate(float deg) {
    angle = deg;
    UpdateArea();
    CalcQuadTree(qtLevel);
    return 0;
}

int TZone::Turn(float deg) { return Rotate(angle + deg); }

int TZone::SetScale(float sx, float sy) {
    scaleX = sx;
    scaleY = sy;
    UpdateArea();
    CalcQuadTree(qtLevel);
    return 0;
}

int TZone::GetScale(float& sx, float& sy) const {
    sx = scaleX;
    sy = scaleY;
    return 0;
}

int TZone::SetColor(int r, int g, int b) {
    red = static_cast<float>(std::clamp(r, 0, 255)) / 255.0f;
    green = static_cast<float>(std::clamp(g, 0, 255)) / 255.0f;
    blue = static_cast<float>(std::clamp(b, 0, 255)) / 255.0f;
    return 0;
}

int TZone::GetColor(int& r, int& g, int& b) const {
    r = TruncToInt(red * 255.0f);
    g = TruncToInt(green * 255.0f);
    b = TruncToInt(blue * 255.0f);
    return 0;
}

int TZone::SetAlpha(float a) {
    alpha = a;
    return 0;
}

int TZone::SetBlend(int mode) {
    blend = mode;
    return 0;
}

int TZone::SetColGroup(int g) {
    colGroup = TakeGroup(g);
    return 0;
}

int TZone::ImageSet(const ImagePtr& img) {
    image = img;
    return 0;
}

int TZone::ImageSetScale(float sx, float sy) {
    imgScaleX = sx;
    imgScaleY = sy;
    return 0;
}

int TZone::ImageGetScale(float& sx, float& sy) const {
    sx = imgScaleX;
    sy = imgScaleY;
    return 0;
}

int TZone::OverrideCollision(Response fn) {
    ColResponse = fn ? fn : ColDefault;
    return 0;
}

// ---- geometry ----

void TZone::Transform(float x, float y, float& ax, float& ay) const {
    const float sx = x * scaleX;
    const float sy = y * scaleY;
    const float r = std::sqrt(sx * sx + sy * sy);
    const float a = static_cast<float>(platform::ATan2(sy, sx)) + angle;
    ax = r * static_cast<float>(platform::Cos(a));
    ay = r * static_cast<float>(platform::Sin(a));
}

void TZone::AreaChanged() {
    index_.reset();
    indexBuilt_ = false;
}

int TZone::UpdateArea() {
    area.resize(origArea.size());
    for (size_t i = 0; i + 1 < area.size(); i += 2) Transform(origArea[i], origArea[i + 1], area[i], area[i + 1]);
    AreaChanged();
    return 0;
}

int TZone::CalcQuadTree(int level) {
    qtLevel = std::min(level, TQuadTree::MAX_LEVEL);  // what the tree is built with, and saved
    if (area.size() < 2) {
        quadTree.reset();
        return 0;
    }
    float minX = area[0], maxX = area[0];
    float minY = area[1], maxY = area[1];
    for (size_t i = 2; i + 1 < area.size(); i += 2) {
        minX = std::min(minX, area[i]);
        maxX = std::max(maxX, area[i]);
        minY = std::min(minY, area[i + 1]);
        maxY = std::max(maxY, area[i + 1]);
    }
    quadTree = TQuadTree::Create(area, style, minX - 1, minY - 1, (maxX - minX) + 2, (maxY - minY) + 2, level);
    return 0;
}

int TZone::VertCount() const { return static_cast<int>((origArea.size() + 1) / 2); }

int TZone::VertInsert(int index, float x, float y) {
    if (index < 0 || index > VertCount()) return 0;
    float ax, ay;
    Transform(x, y, ax, ay);
    const auto at = static_cast<std::ptrdiff_t>(index) * 2;
    origArea.insert(origArea.begin() + at, {x, y});
    area.insert(area.begin() + at, {ax, ay});
    AreaChanged();
    CalcQuadTree(qtLevel);
    return 0;
}

int TZone::VertAddLast(float x, float y) { return VertInsert(VertCount(), x, y); }

int TZone::VertAddFirst(float x, float y) { return VertInsert(0, x, y); }

int TZone::VertRemove(int index) {
    if (VertCount() < 3 || index < 0 || index >= VertCount()) return 0;
    const auto at = static_cast<std::ptrdiff_t>(index) * 2;
    origArea.erase(origArea.begin() + at, origArea.begin() + at + 2);
    area.erase(area.begin() + at, area.begin() + at + 2);
    AreaChanged();
    CalcQuadTree(qtLevel);
    return 0;
}

int TZone::VertRemoveLast() { return VertRemove(VertCount() - 1); }

int TZone::VertRemoveFirst() { return VertRemove(0); }

int TZone::VertPosition(int index, float x, float y) {
    if (index < 0 || index >= VertCount()) return 0;
    const auto at = static_cast<size_t>(index) * 2;
    origArea[at] = x;
    origArea[at + 1] = y;
    Transform(x, y, area[at], area[at + 1]);
    AreaChanged();
    CalcQuadTree(qtLevel);
    return 0;
}

int TZone::VertGetPosition(int index, float& x, float& y) const {
    if (index < 0 || index >= VertCount()) return 0;
    x = origArea[static_cast<size_t>(index) * 2];
    y = origArea[static_cast<size_t>(index) * 2 + 1];
    return 0;
}

float TZone::VertGetX(int index) const { return origArea[static_cast<size_t>(index) * 2]; }

float TZone::VertGetY(int index) const { return origArea[static_cast<size_t>(index) * 2 + 1]; }

// ---- drawing ----

int TZone::Draw() {
    const int blend0 = platform::GetBlend();
    const float rotation0 = platform::GetRotation();
    int r0, g0, b0;
    platform::GetColor(r0, g0, b0);
    const float alpha0 = platform::GetAlpha();
    float scaleX0, scaleY0;
    platform::GetScale(scaleX0, scaleY0);

    platform::SetBlend(blend);
    platform::SetColor(TruncToInt(static_cast<float>(r0) * red), TruncToInt(static_cast<float>(g0) * green),
                       TruncToInt(static_cast<float>(b0) * blue));
    platform::SetAlpha(alpha0 * alpha);
    if (image) {
        platform::SetRotation(angle);
        platform::SetScale(scaleX * imgScaleX, scaleY * imgScaleY);
        TPhysics::DrawImage(image, offsetX, offsetY, 0);
    } else {
        platform::SetRotation(0.0f);
        platform::SetScale(1.0f, 1.0f);
        const size_t n = area.size() / 2;
        auto line = [&](size_t a, size_t b) {
            TPhysics::DrawLine(area[2 * a] + offsetX, area[2 * a + 1] + offsetY, area[2 * b] + offsetX,
                               area[2 * b + 1] + offsetY);
        };
        if (style == LINE || style == LOOP || style == HOLE) {
            for (size_t i = 0; i + 1 < n; ++i) line(i, i + 1);
            if (style != LINE && n > 0) line(n - 1, 0);
        } else if (style == FILL) {
            TPhysics::DrawPoly(area, offsetX, offsetY);
        }
    }

    platform::SetBlend(blend0);
    platform::SetColor(r0, g0, b0);
    platform::SetAlpha(alpha0);
    platform::SetScale(scaleX0, scaleY0);
    platform::SetRotation(rotation0);
    return 0;
}

int TZone::DrawQuadTree(int filled) {
    if (quadTree) quadTree->Draw(offsetX, offsetY, filled);
    return 0;
}

// ---- collision ----

void TZone::ClosestPointByWalk(float mx, float my, float& cx, float& cy, float& best,
                               int& winding) const {
    best = 1.0e38f;
    cx = 0.0f;
    cy = 0.0f;
    winding = 0;
    if (style < LINE || style > HOLE) return;
    const size_t n = area.size() / 2;
    if (n == 0) return;
    const float* xy = area.data();
    auto segment = [&](size_t a, size_t b) {
        float px, py;
        const float d2 = ClosestOnSegment(xy[2 * a] + offsetX, xy[2 * a + 1] + offsetY, xy[2 * b] + offsetX,
                                          xy[2 * b + 1] + offsetY, mx, my, px, py);
        if (d2 < best) {  // strictly: the first of equally close points stays
            best = d2;
            cx = px;
            cy = py;
        }
    };
    if (style != LINE) segment(n - 1, 0);
    for (size_t i = 0; i + 1 < n; ++i) segment(i, i + 1);
    if (style == FILL || style == HOLE) winding = TQuadTree::WindingSum(xy, n, mx, my, offsetX, offsetY);
}

const TZoneIndex* TZone::Index() const {
    if (!indexBuilt_) {
        index_ = TZoneIndex::Build(area, style);
        indexBuilt_ = true;
    }
    // Built for the style of its time: SetStyle may have changed it since.
    if (index_ && index_->Style() != style) {
        index_ = TZoneIndex::Build(area, style);
    }
    return index_.get();
}

void TZone::ClosestPointByIndex(float mx, float my, float& cx, float& cy, float& best,
                                int& winding) const {
    const TZoneIndex* index = (style >= LINE && style <= HOLE) ? Index() : nullptr;
    if (!index || !index->Closest(*this, mx, my, cx, cy, best, winding))
        ClosestPointByWalk(mx, my, cx, cy, best, winding);
}

int TZone::Collide(const std::shared_ptr<TMass>& mass) {
    if (mass) Collide(*mass);
    return 0;
}

int TZone::Collide(TMass& mass) {
    kinetra::query::MassMoves::Note();
    ZoneContact c;
    if (Touches(mass.posX, mass.posY, mass.radius, c)) Respond(mass, c);
    return 0;
}

bool TZone::Touches(float mx, float my, float r, ZoneContact& c) const {
    // Without a tree (built for a style that has none) the exact test decides alone.
    if (quadTree && quadTree->Collide(offsetX, offsetY, mx - r, my - r, r * 2.0f, style & 3) == 0) return false;
    if (style < LINE || style > HOLE) return false;
    // Masses far outside a zone that is solid only near its boundary or
    // within it: the tree lets every mass outside its box through (FILL,
    // LOOP), though none of them can touch.
    if (style != HOLE)
        if (const TZoneIndex* index = Index(); index && index->FarOutside(*this, mx, my, r)) return false;

    float best;
    int winding;
    ClosestPointByIndex(mx, my, c.x, c.y, best, winding);
    float dist = std::sqrt(best);
    if (dist < 0.0001f) dist = 0.0001f;

    const bool inside = winding == 4 || winding == -4;
    const bool onSolidSide = (style == FILL && inside) || (style == HOLE && !inside);
    if (onSolidSide) {
        c.nx = (c.x - mx) / dist;
        c.ny = (c.y - my) / dist;
        c.depth = dist + r;
    } else {
        c.nx = (mx - c.x) / dist;
        c.ny = (my - c.y) / dist;
        c.depth = r - dist;
    }
    return c.depth > 0.0f;
}

void TZone::PrepareTouches() const {
    if (style >= LINE && style <= HOLE) Index();
}

bool TZone::RunsNoOutsideCode() const {
    return typeid(*this) == typeid(TZone) && (!ColResponse || ColResponse == ColDefault);
}

void TZone::Respond(TMass& mass, const ZoneContact& c) {
    Response respond = ColResponse ? ColResponse : ColDefault;
    // The response and the event's hooks may free this zone; it lives until
    // the event is out. Without them nothing can, and threads of a split
    // step need not share the count.
    std::shared_ptr<TZone> keep;
    if (respond != ColDefault || platform::HasHooks(TColEvent::colHookId)) keep = weak_from_this().lock();
    if (respond != ColDefault) TColEvent::BeforeOutsideCode();
    if (respond == ColDefault) PushOut(*this, mass, c.nx, c.ny, c.depth);
    else respond(*this, mass, c.nx, c.ny, c.depth);
    TColEvent::EmitContact(mass, TColEvent::MASS_ZONE, *this, c.x, c.y, c.depth);
}

int TZone::ColDefault(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    kinetra::query::MassMoves::Note();
    PushOut(zone, mass, nx, ny, depth);
    return 0;
}

void TZone::PushOut(TZone& zone, TMass& mass, float nx, float ny, float depth) {
    mass.posX += nx * depth;
    mass.posY += ny * depth;
    const float vx = mass.posX - mass.oldPosX;
    const float vy = mass.posY - mass.oldPosY;
    const float speed = std::sqrt(vx * vx + vy * vy);
    // The normal part through the angle between v and n, which for a unit
    // normal is v . n; for the short normals of a centre within 0.0001 of the
    // boundary it is the part along n's direction, not scaled by its length.
    const float between = static_cast<float>(platform::ATan2(vy, vx)) - static_cast<float>(platform::ATan2(ny, nx));
    const float vn = speed * static_cast<float>(platform::Cos(between));
    const float tx = vx - nx * vn;
    const float ty = vy - ny * vn;
    const float F = depth * (zone.friction + mass.friction) * 0.5f;
    const float tl = std::sqrt(tx * tx + ty * ty);
    // Without tangential motion there is nothing to take off, also for a
    // negative budget (a zone's friction is loaded unclamped), where the
    // direction tx / tl would be 0 / 0.
    if (tl <= F || tl == 0.0f) {
        mass.posX -= tx;
        mass.posY -= ty;
    } else {
        mass.posX -= tx / tl * F;
        mass.posY -= ty / tl * F;
    }
}

// ---- files ----

int TZone::Save(const std::string& pathIn, int backup, int embedImage) {
    const platform::SaveTarget where = platform::ResolveSaveTarget(pathIn, DEFAULT_EXT);
    if (where.givenKind == platform::FILE_DIRECTORY) return SAVE_FAILED;
    const std::string& path = where.target;

    // Everything goes to temporary files first; the old files are replaced
    // only once every byte of both is out.
    platform::SafeFile file(path);
    platform::TStream* s = file.Stream();
    if (!s) return SAVE_FAILED;
    std::unique_ptr<platform::SafeFile> companion;
    try {
        platform::WriteText(*s, MAGIC);
        platform::WriteByte(*s, VERSION);
        // A line ends at the first LF (or NUL) on reading: what follows it
        // would be read as the fields after the name.
        const std::string line = name.substr(0, name.find_first_of(std::string("\n\0", 2)));
        if (!platform::WriteLine(*s, line)) return SAVE_FAILED;
        platform::WriteInt(*s, static_cast<int32_t>(origArea.size()));
        for (float v : origArea) platform::WriteFloat(*s, v);
        platform::WriteInt(*s, style);
        for (float v : {friction, offsetX, offsetY, angle, scaleX, scaleY, red, green, blue, alpha})
            platform::WriteFloat(*s, v);
        platform::WriteInt(*s, blend);
        platform::WriteInt(*s, std::max(colGroup, -1));  // automatic groups are drawn afresh on load
        platform::WriteInt(*s, qtLevel);
        platform::WriteFloat(*s, imgScaleX);
        platform::WriteFloat(*s, imgScaleY);
        if (quadTree) {
            quadTree->Write(*s);
        } else {
            // No tree (a style without one): a bare zero leaf keeps the
            // record readable, and such a zone collides with nothing anyway.
            TQuadTree().Write(*s);
        }
        if (!image) {
            platform::WriteByte(*s, 0);
        } else {
            platform::WriteByte(*s, 1);
            platform::WriteByte(*s, image->mask_r);
            platform::WriteByte(*s, image->mask_g);
            platform::WriteByte(*s, image->mask_b);
            platform::WriteByte(*s, image->flags);
            platform::WriteFloat(*s, image->handle_x);
            platform::WriteFloat(*s, image->handle_y);
            platform::WriteByte(*s, embedImage ? 1 : 0);
            if (embedImage) {
                if (!platform::SavePNG(*image, *s, EMBED_COMPRESSION)) return SAVE_FAILED;
            } else {
                companion = std::make_unique<platform::SafeFile>(platform::StripExt(path) + COMPANION_SUFFIX);
                platform::TStream* cs = companion->Stream();
                if (!cs || !platform::SavePNG(*image, *cs, COMPANION_COMPRESSION)) return SAVE_FAILED;
            }
        }
    } catch (const platform::StreamWriteError&) {
        return SAVE_FAILED;
    }

    std::vector<platform::SafeFile*> files;
    if (companion) files.push_back(companion.get());
    files.push_back(&file);
    return platform::FinishSave(where, backup != 0, files) ? 0 : SAVE_FAILED;
}

namespace {

// The zone of one zone file, unlisted; none when the data is damaged: cut
// short anywhere before its last field, or holding a float that is not
// finite (see FieldReader).
std::shared_ptr<TZone> ReadZone(platform::TStream& s, const std::string& path) {
    using namespace platform;
    kinetra::detail::FieldReader in(s);
    const std::string magic = in.Text(4);
    in.Byte();  // the version: every version reads the same
    if (magic != MAGIC) return nullptr;

    auto zone = std::make_shared<TZone>();
    zone->name = in.Line();
    const int32_t n = in.Int();
    // A zone has at least two vertices, and its floats must be in the file.
    if (n < 4 || n % 2 != 0 || static_cast<int64_t>(n) * 4 > in.Remaining()) return nullptr;
    zone->origArea.resize(static_cast<size_t>(n));
    for (float& v : zone->origArea) v = in.Float();
    zone->style = in.Int();
    for (float* f : {&zone->friction, &zone->offsetX, &zone->offsetY, &zone->angle, &zone->scaleX,
                     &zone->scaleY, &zone->red, &zone->green, &zone->blue, &zone->alpha})
        *f = in.Float();
    zone->blend = in.Int();
    const int32_t group = in.Int();
    zone->qtLevel = in.Int();
    if (zone->qtLevel > TQuadTree::MAX_LEVEL) return nullptr;  // no zone is saved so deep
    zone->imgScaleX = in.Float();
    zone->imgScaleY = in.Float();
    zone->quadTree = TQuadTree::Read(s);
    if (!zone->quadTree) return nullptr;

    if (in.Byte() != 0) {
        const int maskR = in.Byte();
        const int maskG = in.Byte();
        const int maskB = in.Byte();
        const int flags = in.Byte();
        const float handleX = in.Float();
        const float handleY = in.Float();
        const int embedded = in.Byte();
        SetMaskColor(maskR, maskG, maskB);  // stays set for later loads
        ImagePtr img;
        if (embedded) {
            img = LoadImage(s, flags);
            if (!img) return nullptr;  // the file itself is damaged
        } else {
            // A missing or unreadable companion leaves the zone without its
            // picture; its geometry is all in this file.
            img = LoadImage(StripExt(path) + COMPANION_SUFFIX, flags);
        }
        if (img) {
            SetImageHandle(*img, handleX, handleY);
            zone->image = std::move(img);
        }
    }
    // Taken only for a zone that really loads, so a damaged file uses up no group.
    zone->SetColGroup(group);
    return zone;
}

}  // namespace

std::shared_ptr<TZone> TZone::Load(const std::string& pathIn) {
    const std::string path = platform::RealPath(pathIn);
    if (platform::FileType(path) != platform::FILE_REGULAR) return nullptr;
    platform::StreamPtr stream = platform::OpenForReading(path);
    if (!stream) return nullptr;
    std::shared_ptr<TZone> zone;
    try {
        zone = ReadZone(*stream, path);
    } catch (const platform::StreamReadError&) {
        return nullptr;
    } catch (const kinetra::detail::DamagedFile&) {
        return nullptr;
    }
    stream->Close();
    if (!zone) return nullptr;
    zone->UpdateArea();
    if (TZoneList* zones = TPhysics::zoneList.get()) zones->Append(zone);
    return zone;
}
