#pragma once

// The names of the game's five scenes; every scene load uses one of them.
struct GlobalConsts {
    static constexpr const char* SCENE_LOADING = "Loading";
    static constexpr const char* SCENE_HOME = "HomeScene";
    static constexpr const char* SCENE_WORD_SELECT = "WorldSelect";
    static constexpr const char* SCENE_MAP_SELECT = "MapSelect";
    static constexpr const char* SCENE_PLAY = "PlayScene";
};
