#pragma once
// The game's media files, each read once at start-up. The game plays copies
// of the level and the bodies, so starting and resetting read no file.

#include <memory>
#include <string>

class TAdvBody;
class TImage;
class TZone;

namespace dustrunner {

struct Media {
    std::shared_ptr<TZone> level;  // in no world
    std::shared_ptr<TImage> logo;
    std::shared_ptr<TAdvBody> wheel1, wheel2, chassis, crate;  // inactive, as loaded
};

// Loads every media file into `media`; returns a message naming the first
// file that is missing or unusable (and leaves `media` empty), or "".
std::string LoadMedia(Media& media);

}  // namespace dustrunner
