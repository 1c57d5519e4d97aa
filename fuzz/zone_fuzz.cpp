// libFuzzer target: every input is written to a file and loaded as a zone
// file. A zone that loads is collided with masses around its vertices, which
// walks its tree and builds and searches its collision index; then it is
// saved and loaded again, and must come back the same. Then it goes through
// what a program does with a zone: copied, moved, turned, scaled and edited
// (each rebuilds its tree), stepped in the world with masses on it, drawn on
// the memory display, and saved and loaded once more. After each use every
// number of the zones and masses must be finite and the trees and images
// within their budgets (loaded_checks.h).

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/loaded_checks.h"
#include "fuzz/use_loaded_zone.h"
#include "physics/colevent.h"
#include "physics/kinetra.h"
#include "physics/mass.h"
#include "physics/quadtree.h"
#include "physics/world.h"
#include "physics/zone.h"
#include "platform/display.h"
#include "platform/stream.h"

namespace {

std::string inputPath, savedPath;

std::vector<uint32_t> Bits(const std::vector<float>& v) {
    std::vector<uint32_t> out;
    for (float f : v) out.push_back(std::bit_cast<uint32_t>(f));
    return out;
}

std::vector<uint8_t> TreeRecord(const TZone& z) {
    platform::MemoryStream s;
    if (z.quadTree) z.quadTree->Write(s);
    return s.Data();
}

// The zone as a file holds it: every saved field, bit for bit.
std::vector<uint32_t> Fields(const TZone& z) {
    std::vector<uint32_t> out = Bits(z.origArea);
    for (float f : {z.friction, z.offsetX, z.offsetY, z.angle, z.scaleX, z.scaleY, z.red, z.green, z.blue,
                    z.alpha, z.imgScaleX, z.imgScaleY})
        out.push_back(std::bit_cast<uint32_t>(f));
    for (int i : {z.style, z.blend, z.qtLevel, z.colGroup < -1 ? -1 : z.colGroup})
        out.push_back(static_cast<uint32_t>(i));
    return out;
}

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "round trip changed the %s\n", what);
    std::abort();
}

// After `use`: what loaded_checks.h finds wrong with the zone or the masses.
void CheckUse(const TZone& z, const char* use) {
    std::string problem = ZoneProblem(z);
    if (problem.empty()) problem = MassesProblem();
    if (problem.empty()) return;
    std::fprintf(stderr, "after %s: %s\n", use, problem.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KinetraInit();
    if (!platform::MemoryGraphics(320, 240)) std::abort();
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    const char* dir = std::getenv("TMPDIR");
    const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/kinetra-zone-fuzz-" + std::to_string(getpid());
    inputPath = base + ".knz";
    savedPath = base + "-saved.knz";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(inputPath.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    std::shared_ptr<TZone> zone = TZone::Load(inputPath);
    std::remove(inputPath.c_str());
    if (!zone) return 0;
    CheckUse(*zone, "loading");

    const size_t n = zone->area.size() / 2;
    const size_t step = n / 8 + 1;
    for (size_t i = 0; i < n; i += step) {
        const float x = zone->area[2 * i] + zone->offsetX;
        const float y = zone->area[2 * i + 1] + zone->offsetY;
        for (float d : {0.0f, 3.0f, -40.0f}) {
            auto m = TMass::Create(x + d, y - d, 1, 5, 0.5f, 2);
            zone->Collide(m);
        }
    }
    TColEvent::Flush();
    CheckUse(*zone, "collisions");

    // Automatic groups are written as -1 and come back fresh.
    zone->Save(savedPath, 0, 1);
    std::shared_ptr<TZone> again = TZone::Load(savedPath);
    std::remove(savedPath.c_str());
    Check(again != nullptr, "loadability");
    if (again->colGroup < -1) again->colGroup = -1;
    if (zone->colGroup < -1) zone->colGroup = -1;
    Check(again->name == zone->name, "name");
    Check(Fields(*again) == Fields(*zone), "fields");
    Check(Bits(again->area) == Bits(zone->area), "area");
    Check(TreeRecord(*again) == TreeRecord(*zone), "tree");
    Check((again->image == nullptr) == (zone->image == nullptr), "image");
    if (zone->image) {
        Check(again->image->pixels == zone->image->pixels, "image pixels");
        Check(again->image->flags == zone->image->flags, "image flags");
        Check(Bits({again->image->handle_x, again->image->handle_y}) ==
                  Bits({zone->image->handle_x, zone->image->handle_y}),
              "image handle");
    }
    again->Free();
    Check(UseLoadedZone(*zone, savedPath, CheckUse), "loadability of an edited copy");
    zone->Free();
    return 0;
}
