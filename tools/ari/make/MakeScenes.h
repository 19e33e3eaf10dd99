#pragma once
// The scenes `ari make --scene` knows, by name: the file writer's own and the bundled sample. The
// one table of them, which the option, its help and the usage line read.
#include <optional>
#include <string>
#include <vector>

#include "writer/ArriFileWriter.h"

namespace ari {

struct MakeScene {
    const char* name;                    // "chart"
    std::optional<ArriRaw::Scene> scene;  // nothing: the bundled sample with take metadata
};

// In the order the help lists them.
const std::vector<MakeScene>& makeScenes();
// "chart", the scene of a make without --scene.
const MakeScene& defaultMakeScene();
const MakeScene* makeSceneNamed(const std::string& name);
// Every name joined by `separator`: "gradient|chart|...|sample".
std::string makeSceneNames(const char* separator);

} // namespace ari
