/*
 * Opens a body or zone file, describes it in lines of text and builds a scene to try it in.
 * OpenSampleFile finds the path, loads the file and fills in either the description or an error;
 * StartFileScene then takes that result and shows a copy of what was loaded. The user's directory,
 * set beforehand, is the one piece of state kept between calls.
 */
#include "samples/file_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "physics/advbody.h"
#include "physics/quadtree.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/filesys.h"
#include "samples/scenes/builders.h"

namespace samples {

namespace {

constexpr size_t MAX_SLOT_LINES = 400;

// Empty until SetUserDirectory is called, and relative paths are then used as given.
std::string& UserDirectory() {
    static std::string directory;
    return directory;
}

// Every value is passed as a double, so formats must use %f forms, with %.0f for whole numbers; %d
// would be undefined behaviour. Text beyond 159 characters is cut.
std::string Format(const char* fmt, double a = 0, double b = 0, double c = 0, double d = 0) {
    char text[160];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    return text;
}

// Only the end of s is put in lower case, so tail must be given in lower case: "A.KNB" matches
// ".knb".
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    if (s.size() < t.size()) return false;
    std::string end = s.substr(s.size() - t.size());
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return end == t;
}

// The list stops at 401 entries: 400 lines and the closing note. At that size neither branch
// applies and further lines are dropped.
void AddLine(OpenedFile& file, std::string line) {
    if (file.slots.size() < MAX_SLOT_LINES) file.slots.push_back(std::move(line));
    else if (file.slots.size() == MAX_SLOT_LINES) file.slots.push_back("... (more not listed)");
}

void DescribeBody(OpenedFile& file) {
    TAdvBody& b = *file.body;
    file.title = "Body \"" + b.GetName() + "\"";
    file.counts = {Format("masses: %.0f slots", b.mIndex), Format("constraints: %.0f slots", b.cIndex),
                   Format("images: %.0f slots", b.iIndex), Format("rigs: %.0f slots", b.rIndex)};
    // Empty slots are listed too, so the numbers shown stay the slot indices that constraints and
    // rigs refer to.
    for (int k = 0; k < b.mIndex; ++k) {
        if (!b.MassExists(k)) {
            AddLine(file, Format("mass %.0f: empty", k));
            continue;
        }
        // Two Format calls are joined because one takes at most four values.
        std::string line = Format("mass %.0f: at (%.1f, %.1f), ", k, b.MassGetX(k), b.MassGetY(k)) +
                           Format("mass %.2f, radius %.1f, group %.0f", b.MassGetMass(k), b.MassGetRadius(k),
                                  b.MassGetColGroup(k));
        if (b.MassIsFrozen(k)) line += ", frozen";
        // The name is joined on outside Format, so a long one is not cut and a % in it is not read
        // as a conversion.
        AddLine(file, "\"" + b.MassGetName(k) + "\" " + line);
    }
    for (int k = 0; k < b.cIndex; ++k) {
        if (!b.ConExists(k)) {
            AddLine(file, Format("constraint %.0f: empty", k));
            continue;
        }
        AddLine(file, Format("constraint %.0f: masses %.0f - %.0f, ", k, b.ConGetMass1(k), b.ConGetMass2(k)) +
                          Format("rest %.1f, stiffness %.2f", b.ConGetRestLength(k), b.ConGetStiffness(k)));
    }
    for (int k = 0; k < b.iIndex; ++k) {
        const ImagePtr image = b.ImageGet(k);
        AddLine(file, image ? Format("image %.0f: %.0f x %.0f pixels", k, image->width, image->height)
                            : Format("image %.0f: empty", k));
    }
    for (int k = 0; k < b.rIndex; ++k) {
        if (!b.RigExists(k)) {
            AddLine(file, Format("rig %.0f: empty", k));
            continue;
        }
        AddLine(file, Format("rig %.0f: image %.0f on mass %.0f, ", k, b.RigGetImage(k), b.RigGetMass(k)) +
                          Format("constraint %.0f, angle %.1f deg", b.RigGetConstraint(k), b.RigGetAngle(k)));
    }
}

const char* StyleName(int style) {
    switch (style) {
        case TZone::LINE: return "LINE (open polyline)";
        case TZone::LOOP: return "LOOP (closed outline)";
        case TZone::FILL: return "FILL (solid inside)";
        case TZone::HOLE: return "HOLE (solid outside)";
        default: return "unknown style";
    }
}

void DescribeZone(OpenedFile& file) {
    TZone& z = *file.zone;
    file.title = "Zone \"" + z.GetName() + "\"";
    float sx = 1, sy = 1;
    z.GetScale(sx, sy);
    // A zone without a quadtree shows 0 leaves.
    file.counts = {std::string("style: ") + StyleName(z.GetStyle()),
                   Format("vertices: %.0f", z.VertCount()),
                   Format("position (%.1f, %.1f), angle %.1f deg", z.GetX(), z.GetY(), z.GetRotation()),
                   Format("scale %.2f x %.2f, friction %.2f", sx, sy, z.GetFriction()),
                   Format("group %.0f, quadtree level %.0f, leaves %.0f", z.GetColGroup(), z.GetQTLevel(),
                          z.quadTree ? static_cast<double>(z.quadTree->LeafCount()) : 0.0),
                   z.ImageGet() ? Format("image %.0f x %.0f pixels", z.ImageGet()->width, z.ImageGet()->height)
                                : std::string("no image")};
    for (int k = 0; k < z.VertCount(); ++k) AddLine(file, Format("vertex %.0f: (%.1f, %.1f)", k, z.VertGetX(k), z.VertGetY(k)));
}

// The box round the points (x, y pairs); false when there are none or one is not finite.
bool Extent(const std::vector<float>& xy, float& minX, float& minY, float& maxX, float& maxY) {
    // The outputs may be partly set when this returns false, so ShowBody then ignores them and
    // ShowZone replaces them.
    if (xy.size() < 2) return false;
    minX = maxX = xy[0];
    minY = maxY = xy[1];
    for (size_t k = 0; k + 1 < xy.size(); k += 2) {
        // One NaN or infinite coordinate rejects the whole box, as the world's size and the
        // placing are worked out from it.
        if (!std::isfinite(xy[k]) || !std::isfinite(xy[k + 1])) return false;
        minX = std::min(minX, xy[k]);
        maxX = std::max(maxX, xy[k]);
        minY = std::min(minY, xy[k + 1]);
        maxY = std::max(maxY, xy[k + 1]);
    }
    return true;
}

void ShowBody(const OpenedFile& file, Scene& scene) {
    // The scene moves its own copy, so the opened body keeps its loaded positions for another
    // start.
    auto body = file.body->Copy();
    std::vector<float> xy;
    for (int k = 0; k < body->mIndex; ++k)
        if (body->MassExists(k)) xy.insert(xy.end(), {body->MassGetX(k), body->MassGetY(k)});
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    const bool placed = Extent(xy, minX, minY, maxX, maxY);
    const float size = placed ? std::max(maxX - minX, maxY - minY) : 0.0f;
    // The world is four times the body's longer side, within limits: a side of 500 gives 2000 x
    // 1200, while 100 gives 400, raised to 800 x 480.
    const float width = std::clamp(size * 4.0f, 800.0f, 1.0e6f), height = width * 0.6f;
    MakeWorld(scene, 0, 0, width, height);
    AddSolidBox(scene, -20, height - 40, width + 20, height + 20);
    // Centres the masses across the world and puts the topmost at a fifth of its height. With x
    // from 100 to 300 and a top at 50 in an 800 x 480 world, the body moves by 400 - 200 = 200 and
    // 96 - 50 = 46.
    if (placed) body->Translate(width * 0.5f - (minX + maxX) * 0.5f, height * 0.2f - minY);
    body->Activate();
    scene.advBodies.push_back(body);
    scene.overlays.massIndices = true;
    scene.caption = file.title + " from " + file.path + ": dropped onto a floor. Drag its masses with the mouse.";
}

void ShowZone(const OpenedFile& file, Scene& scene) {
    std::vector<float> xy = file.zone->GetArea();
    // Adds the zone's position to its outline points, so that the box and the balls are in world
    // coordinates.
    for (size_t k = 0; k + 1 < xy.size(); k += 2) {
        xy[k] += file.zone->GetX();
        xy[k + 1] += file.zone->GetY();
    }
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Without a usable outline, a box of 100 x 100 at the origin still gives a world of valid
    // size.
    if (!Extent(xy, minX, minY, maxX, maxY)) minX = minY = 0, maxX = maxY = 100;
    // The margin is 15% of the longer side but at least 100: a side of 1000 gets 150, one of 400
    // gets 100 instead of 60.
    const float margin = std::max(100.0f, 0.15f * std::max(maxX - minX, maxY - minY));
    MakeWorld(scene, minX - margin, minY - margin, maxX + margin, maxY + margin);
    auto zone = file.zone->Copy();
    scene.zones.push_back(zone);
    const float w = maxX - minX, h = maxY - minY;
    const float radius = std::clamp(w / 200.0f, 3.0f, 40.0f);
    // Each ball sits in the middle of one of 40 equal columns, a tenth of the way down the box.
    // For a width of 800 the offsets run 10, 30, up to 790.
    for (int k = 0; k < 40; ++k)
        AddBall(scene, minX + w * (k + 0.5f) / 40.0f, minY + h * 0.1f, radius);
    scene.overlays.quadtrees = true;
    scene.caption = file.title + " from " + file.path + ": balls fall onto it; its quadtree leaves are drawn.";
}

}  // namespace

void SetUserDirectory(const std::string& directory) { UserDirectory() = directory; }

// On failure error is set and both body and zone stay empty. The path member keeps the text as
// given, even when the file was found in the user's directory.
OpenedFile OpenSampleFile(const std::string& given) {
    OpenedFile file;
    file.path = given;
    std::string path = given;
    // A relative path means the user's directory first, then the program's.
    if (!given.empty() && given[0] != '/' && !UserDirectory().empty() &&
        platform::FileType(UserDirectory() + "/" + given) == platform::FILE_REGULAR)
        path = UserDirectory() + "/" + given;
    if (path.empty()) {
        file.error = "Type the path of a .knb or .knz file first.";
        return file;
    }
    if (platform::FileType(path) != platform::FILE_REGULAR) {
        file.error = "There is no file " + path + ".";
        return file;
    }
    // The ending picks the loaders: .knb is tried only as a body, .knz only as a zone, and other
    // names as a body first, then as a zone.
    const bool zoneFirst = EndsWith(path, ".knz");
    const bool bodyOnly = EndsWith(path, ".knb");
    if (!zoneFirst) file.body = TAdvBody::Load(path, 0);
    if (!file.body && !bodyOnly) {
        file.zone = TZone::Load(path);
        if (file.zone) file.zone->Free();  // loading lists it in the running world
    }
    if (file.body) DescribeBody(file);
    else if (file.zone) DescribeZone(file);
    else file.error = path + " is damaged or is not a " + (bodyOnly ? "body" : zoneFirst ? "zone" : "body or zone") +
                      " file; nothing was changed.";
    return file;
}

// Expects a file that opened: with neither body nor zone, the old scene is still ended but no new
// world is built here.
void StartFileScene(const OpenedFile& file, Scene& scene) {
    EndScene(scene);
    if (file.body) ShowBody(file, scene);
    else if (file.zone) ShowZone(file, scene);
    // Comes last, once the new world and its contents are in the scene.
    ShowStartView(scene);
}

}  // namespace samples
