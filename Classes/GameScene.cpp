/*
 * Makes the reference-counted scene object and hands it to the caller.
 */
#include "GameScene.h"

eng::RefPtr<GameScene> GameScene::create() {
    return eng::makeRef<GameScene>();
}
