/*
 * Runs one scene without a window: scripted input is installed, a screen opened, the scene stepped
 * and checked frame by frame, then drawn once and perhaps saved. The first problem found is
 * returned as text in the result.
 */
#include "samples/display_free.h"

#include <memory>

#include "platform/display.h"
#include "platform/input.h"
#include "samples/sample_app.h"
#include "samples/world_check.h"

namespace samples {

namespace {

DisplayFreeResult Run(const DisplayFreeRun& run, const std::function<void(SampleApp&)>& drawPanels) {
    DisplayFreeResult result;
    SampleApp app;
    app.options.pileCrates = run.pileCrates;
    const int index = SceneIndexOf(run.scene);
    // A scene name wins over a file of the same name.
    if (index >= 0) {
        app.StartScene(index);
    } else {
        app.OpenFile(run.scene);
        if (!app.showingFile) {
            result.problem = "\"" + run.scene + "\" is no scene name and no file that opens: " + app.fileMessage;
            return result;
        }
    }
    for (int frame = 0; frame < run.frames; ++frame) {
        app.Update(PointerState{}, false);
        // Checking after every update names the first bad frame, counted from 1. The run then ends
        // before drawing, so no shot is written and masses stays 0.
        if (std::string problem = CheckWorld(); !problem.empty()) {
            result.problem = "frame " + std::to_string(frame + 1) + ": " + problem;
            return result;
        }
    }
    app.Draw();
    if (drawPanels) drawPanels(app);
    platform::Flip(0);
    result.masses = app.Numbers().masses;
    if (!run.shot.empty() && !platform::SaveScreenshot(run.shot)) result.problem = "cannot write " + run.shot;
    return result;
}

}  // namespace

DisplayFreeResult RunDisplayFree(const DisplayFreeRun& run, const std::function<void(SampleApp&)>& drawPanels,
                                 bool (*openScreen)(int, int)) {
    if (run.frames < 0 || run.width <= 0 || run.height <= 0) return {"bad frame count or screen size", 0};
    platform::SetInputSource(std::make_shared<platform::ScriptedInput>());
    if (!openScreen(run.width, run.height))
        return {"cannot open the memory display: " + platform::GraphicsError(), 0};
    DisplayFreeResult result = Run(run, drawPanels);
    // Run returns early on some problems, so the screen is closed here for all its returns.
    platform::EndGraphics();
    return result;
}

}  // namespace samples
