#pragma once
// Opening a body (.knb) or zone (.knz) file: what it holds, in lines for
// the panel, and a scene that shows it. Loading never touches the running
// scene, so a damaged file changes nothing but the message.

#include <memory>
#include <string>
#include <vector>

#include "samples/scenes/scene.h"

namespace samples {

struct OpenedFile {
    std::string path;
    std::string error;                 // "" when the file loaded
    std::string title;                 // kind and name
    std::vector<std::string> counts;   // one line per family or property
    std::vector<std::string> slots;    // one line per slot (or vertex)
    std::shared_ptr<TAdvBody> body;    // inactive, as loaded
    std::shared_ptr<TZone> zone;       // in no world
};

// Relative paths given to OpenSampleFile are taken from this directory
// (the program may have changed its working directory); "" for none.
void SetUserDirectory(const std::string& directory);

// Reads the file by its extension (.knb a body, .knz a zone; any other is
// tried as both).
OpenedFile OpenSampleFile(const std::string& path);

// Ends the running scene and shows the opened file: a body falls onto a
// floor; a zone is placed in a world round it and balls fall onto it.
void StartFileScene(const OpenedFile& file, Scene& scene);

}  // namespace samples
