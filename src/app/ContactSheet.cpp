/*
 * Lays out the sprites of the engine's library in a four-column grid, each with its name
 * underneath, and has an offscreen renderer write the drawing to one image. Positions are in world
 * units, with y falling from 0 at the sheet's top edge, and 80 pixels to the unit. The result is
 * false when no renderer could be made or the screenshot failed.
 */
#include "app/ContactSheet.h"

#include <algorithm>
#include <cmath>

#include "engine/SpriteLibrary.h"
#include "engine/backends/Backends.h"

namespace app {

bool writeContactSheet(engine::Engine& eng, const std::string& path, float density) {
    const auto& all = eng.sprites().all();
    // Cells of 1.5 x 1.9 units, four per row; large sprites are shrunk to fit their cell.
    const float cellW = 1.5f, cellH = 1.9f;
    const int perRow = 4;
    // Rounds up, so 9 sprites give (9 + 3) / 4 = 3 rows; an empty library still gets one row,
    // which keeps the image height above zero.
    const int rows = std::max(1, static_cast<int>((all.size() + perRow - 1) / perRow));
    engine::DrawList list;
    list.orthographicSize = rows * cellH / 2.0f;
    list.screenWidth = static_cast<int>(perRow * cellW * 80);
    list.screenHeight = static_cast<int>(rows * cellH * 80);
    list.cameraPosition = {perRow * cellW / 2.0f, -rows * cellH / 2.0f};
    list.clearColor = {0.35f, 0.35f, 0.4f, 1};
    int i = 0;
    for (auto& [name, info] : all) {
        float cx = (i % perRow + 0.5f) * cellW, cy = -(i / perRow) * cellH - 0.8f;
        // A 2.6 x 1.3 sprite gets min(1, 1.3 / 2.6, 1.3 / 1.3) = 0.5. The 1.0 keeps small art from
        // being enlarged, and the 0.01 prevents a division by zero.
        float fit = std::min({1.0f, (cellW - 0.2f) / std::max(info.size.x, 0.01f),
                              1.3f / std::max(info.size.y, 0.01f)});
        engine::DrawItem sprite;
        sprite.sprite = name;
        sprite.center = {cx, cy};
        sprite.size = {info.size.x * fit, info.size.y * fit};
        list.items.push_back(sprite);
        engine::DrawItem label;
        label.kind = engine::DrawItem::Kind::Text;
        label.text = name;
        label.center = {cx, cy - 0.8f};
        label.size = {0, 0.2f};
        list.items.push_back(label);
        ++i;
    }
    engine::backends::RenderConfig rc;
    rc.sprites = &eng.sprites();
    rc.fontPath = eng.config().resourcesDir + "/Fonts/game.ttf";
    rc.referenceWidth = list.screenWidth;
    rc.referenceHeight = list.screenHeight;
    rc.density = density;
    auto renderer = engine::backends::createOffscreenRenderer(rc);
    return renderer && renderer->screenshot(list, path);
}

}  // namespace app
