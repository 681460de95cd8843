#pragma once
// The main-menu scene. For now an empty scene of that name: the menu's layer, buttons
// and running figure are built by the front-end screens, which are not written yet.
#include "scene/Layer.h"

class MenuScene : public eng::Scene {
public:
    static eng::RefPtr<MenuScene> create();
    const char* kindName() const override { return "MenuScene"; }
};
