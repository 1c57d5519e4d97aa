// Writes the body fuzzer's seed corpus into the folder given: small valid
// body files of every version -- "B111" with embedded and with separate
// images (named as the fuzzer's own image files, fuzz_img0.png and
// fuzz_img1.png), "B110" with the rig looks, "B105" and "BODY" without --
// and the empty body; and larger ones, so that the fuzzer starts from many
// masses, a heap of masses at one point and a real picture (the PNG named by
// the second argument, embedded).
//   make_body_seeds folder picture.png

#include <bit>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "physics/advbody.h"
#include "physics/kinetra.h"
#include "physics/world.h"
#include "platform/filesys.h"
#include "platform/image.h"
#include "tests/support/body_bytes.h"

namespace {

// A triangle of masses and constraints, two separate images, two rigs: the
// layout of the versions before 111, with the rig looks from 110 on.
void WriteOld(const std::string& path, const char* magic, bool rigLooks) {
    Bytes x;
    x.Text(magic).Line("old").Int(3);
    for (int k = 0; k < 3; ++k)
        x.Int(k).Float(10.0f * k).Float(k % 2 ? 5.0f : 0.0f).Float(1).Float(4).Float(0.5f)
            .Int(k == 1 ? 2 : -3).Line("Mass").Byte(k == 2).Float(0.5f).Float(0);
    x.Int(-1).Int(3);
    for (int k = 0; k < 3; ++k)
        x.Int(k).Int(k).Int((k + 1) % 3).Float(k == 0 ? -1.0f : 8.0f).Float(0.9f).Line("Con");
    x.Int(-1).Int(2);
    x.Int(0).Byte(255).Byte(0).Byte(255).Byte(IMAGE_MASKED | IMAGE_FILTERED).Float(1.5f).Float(1);
    x.Int(1).Byte(0).Byte(0).Byte(0).Byte(IMAGE_MASKED).Float(0).Float(0);
    x.Int(-1).Int(2);
    for (int k = 0; k < 2; ++k) {
        x.Int(k).Int(k).Int(k + 1).Int(k == 0 ? 0 : -1).Float(15.0f * k);
        if (rigLooks) x.Float(2).Float(1).Byte(200).Byte(100).Byte(50).Float(0.75f).Byte(3);
        x.Line("Rig");
    }
    x.Int(-1);
    x.WriteTo(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s folder picture.png\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    KinetraInit();
    TPhysics::Create(2048, 1536, 0.1f, 0, 4);

    TAdvBody().Save(dir + "/b111_empty.knb", 0, 1);

    auto body = std::make_shared<TAdvBody>();
    body->SetName("seed");
    for (int k = 0; k < 4; ++k) body->MassAdd(10.0f * k, 3.0f * k, 1, 4, 0.5f, k == 3 ? 7 : -5);
    body->MassSetVelocity(1, 1, 2);
    body->MassFreeze(2);
    body->MassRemove(3);
    body->ConAddAll(0.8f);
    body->ConRemove(1);
    ImagePtr a = platform::CreateImage(3, 2), b = platform::CreateImage(2, 2);
    a->SetPixel(0, 0, 0xFFFF0000);
    b->SetPixel(1, 1, 0x8000FF00);
    platform::SetImageHandle(*a, 1.5f, 1);
    body->ImageAdd(a);
    body->ImageAdd(b);
    body->RigAdd(0, 0, 0, 10);
    body->RigAdd(1, 2, -1, 20);
    body->RigSetColor(1, 1, 2, 3);
    body->RigSetAlpha(1, 0.5f);
    body->RigSetBlend(1, 4);
    body->RigSetScale(1, 2, 3);
    body->RigRemove(0);
    body->RigAdd(0, 1, 2, 30);
    body->Save(dir + "/b111_embedded.knb", 0, 1);
    // Saved as "fuzz" so that its images are named as the fuzzer's.
    body->Save(dir + "/fuzz.knb", 0, 0);
    platform::RenameFile(dir + "/fuzz.knb", dir + "/b111_separate.knb");
    platform::DeleteFile(dir + "/fuzz_img0.png");
    platform::DeleteFile(dir + "/fuzz_img1.png");

    WriteOld(dir + "/b110.knb", "B110", true);
    WriteOld(dir + "/b105.knb", "B105", false);
    WriteOld(dir + "/body103.knb", "BODY", false);

    // A cloth of 20 x 15 masses joined to their neighbours, with the picture
    // on a rig; and a heap of 150 masses at one point, each in a group of
    // its own, on one constraint.
    auto cloth = std::make_shared<TAdvBody>();
    cloth->SetName("cloth");
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) cloth->MassAdd(12.0f * x, 12.0f * y, 1, 4, 0.3f, -1);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            if (x + 1 < 20) cloth->ConAdd(y * 20 + x, y * 20 + x + 1, 0, 0.9f);
            if (y + 1 < 15) cloth->ConAdd(y * 20 + x, (y + 1) * 20 + x, 0, 0.9f);
        }
    ImagePtr picture = platform::LoadImage(argv[2], IMAGE_MASKED);
    if (!picture) {
        std::fprintf(stderr, "cannot load %s\n", argv[2]);
        return 1;
    }
    cloth->ImageAdd(picture);
    cloth->RigAdd(0, 0, 0, 0);
    cloth->Save(dir + "/b111_cloth_picture.knb", 0, 1);

    auto heap = std::make_shared<TAdvBody>();
    heap->SetName("heap");
    for (int k = 0; k < 150; ++k) heap->MassAdd(300, 300, 1, 4, 0.5f, k + 1);
    heap->ConAdd(0, 1, 10, 0.5f);
    heap->Save(dir + "/b111_heap.knb", 0, 1);
    return 0;
}
