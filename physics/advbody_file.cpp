// Body files. Layout: magic, name line, then four lists (masses,
// constraints, images, rigs), each a slot count followed by records that
// start with their slot number and end at slot number -1. "B111" adds the
// image flag byte; 110 and later carry the rigs' scale, colour, alpha and
// blend.
//
// Reading a damaged file: a file whose structure cannot be followed -- a bad
// magic, a negative slot count or one the rest of the file cannot stand
// for, a list cut short before its -1, an embedded PNG that cannot be read
// -- gives none, and so does a file with a float that is not finite or too
// large (file_fields.h), a stiffness outside 0..2, or images of more pixels
// in all than one image may have. A record that cannot
// be placed or built -- its slot outside its list, naming a mass, image or
// constraint that is not there, or a constraint from a mass to itself -- is
// read past and left out, and so is a separate image file that is missing,
// damaged or beyond the pixels left: the body loads without that element (and
// without the rigs that would have drawn it).

#include <cctype>
#include <memory>
#include <vector>

#include "physics/advbody.h"
#include "physics/advbody_detail.h"
#include "physics/file_fields.h"
#include "platform/filesys.h"
#include "platform/safe_file.h"
#include "platform/stream.h"

namespace {

constexpr int VERSION_BODY = 103;       // "BODY"
constexpr int VERSION_RIG_LOOKS = 110;  // rigs carry scale, colour, alpha, blend
constexpr int VERSION_IMAGE_FLAG = 111; // images may be embedded
constexpr int SAVE_FAILED = -1;         // the result of a save that did not put the file in place

using kinetra::detail::DamagedFile;
using kinetra::detail::MAX_STIFFNESS;

class BodyReader : public kinetra::detail::FieldReader {
public:
    using FieldReader::FieldReader;

    // Every element has a record of several bytes and a hole has none, so
    // a count above the bytes left plus the holes a saved body may have is
    // damage; below it the slot arrays stay in proportion to the file.
    int Count() {
        const int32_t n = Int();
        if (n < 0 || n > Remaining() + TAdvBody::MAX_HOLES) throw DamagedFile{};
        return n;
    }

    // The pixels the file's images may still have, all of them together: a
    // few kB of PNG can stand for a huge image, and a file can hold many.
    int64_t pixelsLeft = platform::MAX_IMAGE_PIXELS;
};

// The three characters after "B" as a decimal number, as atoi reads them:
// 0 when they start with no number.
int VersionOf(const std::string& magic) {
    if (magic == "BODY") return VERSION_BODY;
    const std::string digits = magic.substr(1);
    size_t i = 0;
    while (i < digits.size() && std::isspace(static_cast<unsigned char>(digits[i]))) ++i;
    bool negative = false;
    if (i < digits.size() && (digits[i] == '+' || digits[i] == '-')) negative = digits[i++] == '-';
    int v = 0;
    for (; i < digits.size() && std::isdigit(static_cast<unsigned char>(digits[i])); ++i)
        v = v * 10 + (digits[i] - '0');
    return negative ? -v : v;
}

std::string SeparateImagePath(const std::string& bodyPath, int slot) {
    return platform::StripExt(bodyPath) + "_img" + std::to_string(slot) + ".png";
}

bool InList(int slot, int count) { return slot >= 0 && slot < count; }

template <class T>
int Holes(const std::vector<std::shared_ptr<T>>& array, int count) {
    int elements = 0;
    for (size_t i = 0; i < array.size() && i < static_cast<size_t>(count); ++i)
        elements += array[i] != nullptr;
    return count - elements;
}

void ReadMasses(BodyReader& in, TAdvBody& body) {
    body.mIndex = in.Count();
    body.mArray.assign(static_cast<size_t>(body.mIndex), nullptr);
    kinetra::detail::LocalGroups groups;
    for (int slot; (slot = in.Int()) != -1;) {
        const float x = in.Float(), y = in.Float();
        const float mass = in.Float(), radius = in.Float(), friction = in.Float();
        const int group = in.Int();
        const std::string name = in.Line();
        const int frozen = in.Byte();
        const float vx = in.Float(), vy = in.Float();
        if (!InList(slot, body.mIndex)) continue;
        auto m = TMass::Create(x, y, mass, radius, friction, group);
        groups.Apply(*m, group);
        m->SetName(name);
        if (frozen) m->Freeze();
        m->SetVelocity(vx, vy);
        m->index = slot;
        body.mArray[static_cast<size_t>(slot)] = std::move(m);
    }
}

void ReadConstraints(BodyReader& in, TAdvBody& body) {
    body.cIndex = in.Count();
    body.cArray.assign(static_cast<size_t>(body.cIndex), nullptr);
    for (int slot; (slot = in.Int()) != -1;) {
        const int first = in.Int(), second = in.Int();
        const float rest = in.Float(), stiffness = in.Float();
        // Each relaxation leaves (1 - stiffness) of the error: beyond 0..2 the
        // error grows every iteration, until the masses are NaN.
        if (!(stiffness >= 0.0f && stiffness <= MAX_STIFFNESS)) throw DamagedFile{};
        const std::string name = in.Line();
        auto m1 = body.MassGet(first);
        auto m2 = body.MassGet(second);
        if (!InList(slot, body.cIndex) || !m1 || !m2 || m1 == m2) continue;
        auto c = TConstraint::Create(std::move(m1), std::move(m2), rest, stiffness);
        c->SetName(name);
        c->index = slot;
        body.cArray[static_cast<size_t>(slot)] = std::move(c);
    }
}

void ReadImages(BodyReader& in, TAdvBody& body, bool embedded, const std::string& path) {
    body.iIndex = in.Count();
    body.iArray.assign(static_cast<size_t>(body.iIndex), nullptr);
    for (int slot; (slot = in.Int()) != -1;) {
        const int r = in.Byte(), g = in.Byte(), b = in.Byte();
        const int flags = in.Byte();
        const float hx = in.Float(), hy = in.Float();
        platform::SetMaskColor(r, g, b);
        ImagePtr image;
        if (embedded) {
            // The next record starts right after this PNG's IEND chunk; a PNG
            // that cannot be read leaves no way to find it.
            image = platform::LoadImage(in.Stream(), flags, in.pixelsLeft);
            if (!image) throw DamagedFile{};
        } else if (InList(slot, body.iIndex)) {
            image = platform::LoadImage(SeparateImagePath(path, slot), flags, in.pixelsLeft);
        }
        if (!image || !InList(slot, body.iIndex)) continue;
        in.pixelsLeft -= static_cast<int64_t>(image->width) * image->height;
        platform::SetImageHandle(*image, hx, hy);
        body.iArray[static_cast<size_t>(slot)] = std::move(image);
    }
}

void ReadRigs(BodyReader& in, TAdvBody& body, int version) {
    body.rIndex = in.Count();
    body.rArray.assign(static_cast<size_t>(body.rIndex), nullptr);
    for (int slot; (slot = in.Int()) != -1;) {
        const int image = in.Int(), mass = in.Int(), con = in.Int();
        const float angle = in.Float();
        float sx = 1.0f, sy = 1.0f, alpha = 1.0f;
        int red = 255, green = 255, blue = 255, blend = 1;
        if (version >= VERSION_RIG_LOOKS) {
            sx = in.Float();
            sy = in.Float();
            red = in.Byte();
            green = in.Byte();
            blue = in.Byte();
            alpha = in.Float();
            blend = in.Byte();
        }
        const std::string name = in.Line();
        ImagePtr img = body.ImageGet(image);
        auto m = body.MassGet(mass);
        if (!InList(slot, body.rIndex) || !img || !m) continue;
        // As RigSetConstraint: a number that names no constraint means none.
        auto rig = TRig::Create(std::move(img), std::move(m), con < 0 ? nullptr : body.ConGet(con), angle);
        if (version >= VERSION_RIG_LOOKS) {
            rig->SetScale(sx, sy);
            rig->SetColor(red, green, blue);
            rig->SetAlpha(alpha);
            rig->SetBlend(blend);
        }
        rig->SetName(name);
        body.rArray[static_cast<size_t>(slot)] = std::move(rig);
    }
}

// A line ends at LF (and a reader stops at NUL and drops CR), so a name
// holding one of these could never be read back -- and would shift every
// field after it. They are left out.
std::string LineSafe(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\n' && c != '\r' && c != '\0') out.push_back(c);
    return out;
}

void WriteName(platform::TStream& s, const std::string& text) {
    if (!platform::WriteLine(s, LineSafe(text))) throw platform::StreamWriteError();
}

}  // namespace

std::shared_ptr<TAdvBody> TAdvBody::Load(const std::string& path, int activate) {
    const std::string abs = platform::RealPath(path);
    if (platform::FileType(abs) != platform::FILE_REGULAR) return nullptr;
    platform::StreamPtr stream = platform::OpenForReading(abs);
    if (!stream) return nullptr;
    auto body = Load(*stream, abs, activate);
    stream->Close();
    return body;
}

std::shared_ptr<TAdvBody> TAdvBody::Load(platform::TStream& stream, const std::string& path, int activate) {
    auto body = std::make_shared<TAdvBody>();
    try {
        BodyReader in(stream);
        const std::string magic = in.Text(4);
        if (magic[0] != 'B') return nullptr;
        const int version = VersionOf(magic);
        body->SetName(in.Line());
        ReadMasses(in, *body);
        ReadConstraints(in, *body);
        const bool embedded = version >= VERSION_IMAGE_FLAG && in.Byte() != 0;
        ReadImages(in, *body, embedded, path);
        ReadRigs(in, *body, version);
    } catch (const DamagedFile&) {
        return nullptr;
    } catch (const platform::StreamReadError&) {
        return nullptr;
    }
    // Complete before anything of it enters the world.
    if (activate) body->Activate();
    return body;
}

int TAdvBody::Save(const std::string& path, int backup, int embedImages) {
    const platform::SaveTarget where = platform::ResolveSaveTarget(path, ".knb");
    if (where.givenKind == platform::FILE_DIRECTORY) return SAVE_FAILED;
    const std::string& target = where.target;
    if (Holes(mArray, mIndex) > MAX_HOLES || Holes(cArray, cIndex) > MAX_HOLES ||
        Holes(iArray, iIndex) > MAX_HOLES || Holes(rArray, rIndex) > MAX_HOLES)
        return SAVE_FAILED;

    // Everything is written to temporary files first; the old body file and
    // image files are replaced only once all of them are complete.
    platform::SafeFile file(target);
    if (!file.Stream()) return SAVE_FAILED;
    std::vector<std::unique_ptr<platform::SafeFile>> separate;
    try {
        platform::TStream& out = *file.Stream();
        platform::WriteText(out, "B111");
        WriteName(out, GetName());

        platform::WriteInt(out, mIndex);
        for (int i = 0; i < mIndex; ++i) {
            const TMass* m = MassAt(i);
            if (!m) continue;
            platform::WriteInt(out, i);
            platform::WriteFloat(out, m->GetX());
            platform::WriteFloat(out, m->GetY());
            platform::WriteFloat(out, m->GetMass());
            platform::WriteFloat(out, m->GetRadius());
            platform::WriteFloat(out, m->GetFriction());
            platform::WriteInt(out, kinetra::detail::GroupOf(*m));
            WriteName(out, m->GetName());
            platform::WriteByte(out, m->IsFrozen() ? 1 : 0);
            platform::WriteFloat(out, m->GetVX());
            platform::WriteFloat(out, m->GetVY());
        }
        platform::WriteInt(out, -1);

        platform::WriteInt(out, cIndex);
        for (int i = 0; i < cIndex; ++i) {
            if (!ConAt(i)) continue;
            platform::WriteInt(out, i);
            // Slots looked up rather than taken from the masses' index
            // fields, which a mass of another body would carry too: -1 then,
            // and a reader leaves such a constraint out.
            platform::WriteInt(out, SlotOf(ConAt(i)->m[0].get()));
            platform::WriteInt(out, SlotOf(ConAt(i)->m[1].get()));
            platform::WriteFloat(out, ConGetRestLength(i));
            platform::WriteFloat(out, ConGetStiffness(i));
            WriteName(out, ConGetName(i));
        }
        platform::WriteInt(out, -1);

        platform::WriteByte(out, embedImages ? 1 : 0);
        platform::WriteInt(out, iIndex);
        for (int i = 0; i < iIndex; ++i) {
            const ImagePtr image = ImageGet(i);
            if (!image) continue;
            platform::WriteInt(out, i);
            platform::WriteByte(out, image->mask_r);
            platform::WriteByte(out, image->mask_g);
            platform::WriteByte(out, image->mask_b);
            platform::WriteByte(out, image->flags);
            platform::WriteFloat(out, image->handle_x);
            platform::WriteFloat(out, image->handle_y);
            if (embedImages) {
                if (!platform::SavePNG(*image, out, 9)) return SAVE_FAILED;
            } else {
                auto png = std::make_unique<platform::SafeFile>(SeparateImagePath(target, i));
                if (!png->Stream() || !platform::SavePNG(*image, *png->Stream(), 5)) return SAVE_FAILED;
                separate.push_back(std::move(png));
            }
        }
        platform::WriteInt(out, -1);

        platform::WriteInt(out, rIndex);
        for (int i = 0; i < rIndex; ++i) {
            if (!RigAt(i)) continue;
            platform::WriteInt(out, i);
            // -1 for an element that is not in this body: a reader leaves
            // out a rig without image or mass, and a rig keeps no constraint
            // that is not there.
            const TRig* r = RigAt(i);
            platform::WriteInt(out, ImageSlotOf(r->image.get()));
            platform::WriteInt(out, SlotOf(r->mass.get()));
            platform::WriteInt(out, SlotOf(r->con.get()));
            platform::WriteFloat(out, RigGetAngle(i));
            float sx, sy;
            RigGetScale(i, sx, sy);
            platform::WriteFloat(out, sx);
            platform::WriteFloat(out, sy);
            int red, green, blue;
            RigGetColor(i, red, green, blue);
            platform::WriteByte(out, red);
            platform::WriteByte(out, green);
            platform::WriteByte(out, blue);
            platform::WriteFloat(out, RigGetAlpha(i));
            platform::WriteByte(out, RigGetBlend(i));
            WriteName(out, RigGetName(i));
        }
        platform::WriteInt(out, -1);
    } catch (const platform::StreamWriteError&) {
        return SAVE_FAILED;
    }

    std::vector<platform::SafeFile*> files;
    for (auto& png : separate) files.push_back(png.get());
    files.push_back(&file);
    return platform::FinishSave(where, backup != 0, files) ? 0 : SAVE_FAILED;
}
