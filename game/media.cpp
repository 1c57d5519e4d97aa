/*
 * Fills a Media with the bodies, logo and level, or leaves it empty and returns a message about
 * the first file that failed. Loading stops there, so the order in LoadEach decides which file is
 * reported. Play uses copies of the bodies and the level, so the loaded ones can serve again after
 * a reset.
 */
#include "game/media.h"

#include "game/config.h"
#include "physics/advbody.h"
#include "physics/zone.h"
#include "platform/filesys.h"
#include "platform/image.h"

namespace dustrunner {

namespace {

constexpr int LOGO_FLAGS = IMAGE_FILTERED | IMAGE_MIPMAPPED;

std::string Unusable(const char* path) {
    if (platform::FileType(path) != platform::FILE_REGULAR) {
        return std::string("Dustrunner cannot start: the file ") + path + " is missing.";
    }
    return std::string("Dustrunner cannot start: the file ") + path + " is damaged or unreadable.";
}

// The inactive body, or none when it does not load or lacks masses 0 .. count - 1.
std::shared_ptr<TAdvBody> LoadBody(const char* path, int count) {
    auto body = TAdvBody::Load(path, 0);
    if (!body) return nullptr;
    // Checked here so that the buggy's linkage finds its masses later: 0 to 5 on the chassis, 0 on
    // each wheel.
    for (int k = 0; k < count; ++k)
        if (!body->MassExists(k)) return nullptr;
    return body;
}

std::string LoadEach(Media& media) {
    if (!(media.wheel1 = LoadBody(WHEEL1_FILE, 1))) return Unusable(WHEEL1_FILE);
    if (!(media.wheel2 = LoadBody(WHEEL2_FILE, 1))) return Unusable(WHEEL2_FILE);
    if (!(media.chassis = LoadBody(CHASSIS_FILE, CHASSIS_ATTACHMENTS))) return Unusable(CHASSIS_FILE);
    if (!(media.crate = LoadBody(CRATE_FILE, 1))) return Unusable(CRATE_FILE);
    if (!(media.logo = platform::LoadImage(LOGO_FILE, LOGO_FLAGS))) return Unusable(LOGO_FILE);
    if (!(media.level = TZone::Load(LEVEL_FILE))) return Unusable(LEVEL_FILE);
    // Loading lists the zone in the world of the moment, if there is one.
    media.level->Free();
    return "";
}

}  // namespace

std::string LoadMedia(Media& media) {
    media = Media{};
    std::string problem = LoadEach(media);
    // Drops whatever was loaded before the failure, so no half-filled Media remains.
    if (!problem.empty()) media = Media{};
    return problem;
}

}  // namespace dustrunner
