// libFuzzer target for body files: every input is read as a body file with
// activation, and a body that loads is put through what a game does with
// one -- copied, compacted, transformed, stepped a second's worth, drawn on
// the memory display -- and saved and read back, which must give the same
// slots and names, before and after. After each use every mass's position
// must be finite (loaded_checks.h).
//
// Built and run by fuzz/run_body_fuzz.sh.

#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/loaded_checks.h"
#include "fuzz/use_loaded_body.h"
#include "physics/advbody.h"
#include "physics/kinetra.h"
#include "physics/world.h"
#include "platform/display.h"
#include "platform/filesys.h"
#include "platform/image.h"
#include "platform/stream.h"

namespace {

// A folder holding the separate images a body file may name ("fuzz_img0.png"
// and "fuzz_img1.png") and the files saved by the round trip.
std::string folder;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "round trip differs: %s\n", what);
    abort();
}

// After `use`: a mass that loaded_checks.h finds wrong, or an image.
void CheckUse(const TAdvBody& body, const char* use) {
    std::string problem = MassesProblem();
    for (int i = 0; i <= body.ImageMaxIndex() && problem.empty(); ++i) problem = ImageProblem(body.ImageGet(i));
    if (problem.empty()) return;
    std::fprintf(stderr, "after %s: %s\n", use, problem.c_str());
    abort();
}

void SameSlots(const TAdvBody& a, const TAdvBody& b, int (TAdvBody::*count)() const,
               int (TAdvBody::*exists)(int) const, const char* what) {
    Check((a.*count)() == (b.*count)(), what);
    for (int i = 0; i <= (a.*count)(); ++i) Check((a.*exists)(i) == (b.*exists)(i), what);
}

int Holes(const TAdvBody& body, int (TAdvBody::*count)() const, int (TAdvBody::*exists)(int) const) {
    int holes = 0;
    for (int i = 0; i <= (body.*count)(); ++i) holes += !(body.*exists)(i);
    return holes;
}

void RoundTrip(TAdvBody& body) {
    const std::string path = folder + "/round.knb";
    platform::DeleteFile(path);
    body.Save(path, 0, 1);
    const int most = std::max({Holes(body, &TAdvBody::MassMaxIndex, &TAdvBody::MassExists),
                               Holes(body, &TAdvBody::ConMaxIndex, &TAdvBody::ConExists),
                               Holes(body, &TAdvBody::ImageMaxIndex, &TAdvBody::ImageExists),
                               Holes(body, &TAdvBody::RigMaxIndex, &TAdvBody::RigExists)});
    const bool savable = most <= TAdvBody::MAX_HOLES && BodyLoadable(body);
    auto again = TAdvBody::Load(path, 0);
    if (!savable) {
        Check(again == nullptr, "a body with too many holes, or numbers no loader takes, loaded again");
        return;
    }
    Check(again != nullptr, "saved body does not load");
    Check(again->GetName() == body.GetName(), "name");
    SameSlots(body, *again, &TAdvBody::MassMaxIndex, &TAdvBody::MassExists, "masses");
    SameSlots(body, *again, &TAdvBody::ConMaxIndex, &TAdvBody::ConExists, "constraints");
    SameSlots(body, *again, &TAdvBody::ImageMaxIndex, &TAdvBody::ImageExists, "images");
    SameSlots(body, *again, &TAdvBody::RigMaxIndex, &TAdvBody::RigExists, "rigs");
    for (int i = 0; i <= body.MassMaxIndex(); ++i)
        Check(again->MassGetName(i) == body.MassGetName(i), "mass name");
    for (int i = 0; i <= body.RigMaxIndex(); ++i) {
        Check(again->RigGetName(i) == body.RigGetName(i), "rig name");
        Check(again->RigGetImage(i) == body.RigGetImage(i), "rig image");
        Check(again->RigGetMass(i) == body.RigGetMass(i), "rig mass");
        Check(again->RigGetConstraint(i) == body.RigGetConstraint(i), "rig constraint");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KinetraInit();
    if (!platform::MemoryGraphics(320, 240)) abort();
    char pattern[] = "/tmp/kinetra-body-fuzz-XXXXXX";
    folder = mkdtemp(pattern);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    ImagePtr image = platform::CreateImage(3, 2);
    image->SetPixel(1, 1, 0xFF00FF00);
    platform::SavePNG(*image, folder + "/fuzz_img0.png", 5);
    platform::SavePNG(*image, folder + "/fuzz_img1.png", 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every run starts from the same state, so a find reproduces alone.
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);
    TPhysics::UseShiftedGrid(1);
    TMass::nextColGroup = -2;

    platform::MemoryStream stream(std::vector<uint8_t>(data, data + size));
    auto body = TAdvBody::Load(stream, folder + "/fuzz.knb", 1);
    if (body) {
        RoundTrip(*body);
        auto copy = UseLoadedBody(*body, [&](const char* use) { CheckUse(*body, use); });
        RoundTrip(*copy);
        // Removal cascades scan every rig and constraint slot: a few suffice.
        for (int i = std::min(body->MassMaxIndex(), 15); i >= 0; --i) body->MassRemove(i);
        copy->DeActivate();
    }
    TPhysics::Free();
    TColEvent::Flush();
    return 0;
}
