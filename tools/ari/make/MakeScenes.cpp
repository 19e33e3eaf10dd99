/*
 * Looks scenes up in one fixed table by exact, case-sensitive name, and joins the table's names
 * for help and usage text.
 */
#include "make/MakeScenes.h"

namespace ari {

const std::vector<MakeScene>& makeScenes()
{
    // Static, so the pointers and references handed out stay valid.
    static const std::vector<MakeScene> scenes = {
        {"gradient", ArriRaw::Scene::Gradient}, {"chart", ArriRaw::Scene::ColorChart},
        {"zoneplate", ArriRaw::Scene::ZonePlate}, {"flat", ArriRaw::Scene::Flat},
        {"highlights", ArriRaw::Scene::Highlights}, {"sample", std::nullopt},
    };
    return scenes;
}

// Dereferenced without a test: "chart" must stay in the table.
const MakeScene& defaultMakeScene() { return *makeSceneNamed("chart"); }

const MakeScene* makeSceneNamed(const std::string& name)
{
    for (const MakeScene& scene : makeScenes())
        if (name == scene.name) return &scene;
    return nullptr;
}

std::string makeSceneNames(const char* separator)
{
    std::string text;
    for (const MakeScene& scene : makeScenes()) text += (text.empty() ? "" : separator) + std::string(scene.name);
    return text;
}

} // namespace ari
