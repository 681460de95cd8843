#pragma once
// The scenery layer behind the game world and behind the level-selection screen: two
// parallax bands (far at a quarter, near at three quarters of the runner's movement) and
// timed effects — in the city a train or a plane crosses now and then, in the jungle
// lightning flashes and rain comes and goes.
//
// Effect timer: UpdateCamera is called once per frame; the first event comes on the
// 300th (city) or 500th (jungle) call after construction or setEffectsCount, later ones
// every 299 or 499 calls. Every random draw is the C library's random() modulo a small
// number, so a run with the same seed is the same run.
//
// Callers depend on the method names exactly as spelled here (Lightening, Fifth,
// ScaleforAndroid, DisableLightening1/2 and the rest).
//
// Ownership: the five scrolling layers, the sky flash and a crossing train or plane are
// children of this layer (or of its effects layer) and also held here. The screen flash
// and the rain emitter are children of the game layer's heads-up layer; this layer holds
// a reference to them too. The game layer is not owned: the scene owns both and this
// layer goes first.
#include <vector>

#include "scenery/ScrollingLayer.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "scene/Layer.h"
#include "scene/Sprite.h"

class LevelContext;

class Background : public eng::Layer {
public:
    static eng::RefPtr<Background> create();
    // Reads the theme ("THEME_SELECTION": 1 city, 2 jungle) once, builds the sky flash and,
    // in the jungle, starts the opening flash.
    Background();
    // Removes the far, near and third layers, a crossing train or plane, and the effects
    // layer.
    ~Background() override;

    // Builds the bands. `gameLayer` is null on the level-selection screen, which passes
    // levelSelectionLayout = true (stretched tiles, the whole layer scaled down).
    void InitialiseGameLayer(LevelContext* gameLayer, bool levelSelectionLayout);
    // Once per frame: `delta` is the runner's movement since the previous frame (grid
    // units), or a constant pace on the level-selection screen.
    void UpdateCamera(eng::Point delta);

    ScrollingLayer* getLayer1() const { return m_layer1.get(); } // far band
    ScrollingLayer* getLayer2() const { return m_layer2.get(); } // near band
    ScrollingLayer* getLayer3() const { return m_layer3.get(); } // third (stays empty)
    ScrollingLayer* getLayer4() const { return m_layer4.get(); } // fourth (stays empty)
    ScrollingLayer* getEffectsLayer() const { return m_effectsLayer.get(); }

    int getEffectsCount() const { return m_effectsCount; }
    // Restarts the effect timer (the counter goes back to 1); the argument is ignored.
    void setEffectsCount(int count);

    // Shows or hides the scenery birds (none are ever added, so nothing changes on screen).
    void DisableBirds(bool visible);
    // The level-selection layout: scale 0.79 about the centre, bottom-left at (−140, 79).
    void ScaleforAndroid();

    // --- city effects ---
    void showRunningTrain();
    void showPlaneEffect();
    void RemoveTrainSprite();
    void RemovePlaneSprite();

    // --- jungle effects ---
    void LighteningEffect();
    void RainEffect();
    void DisableLightening2();
    void DisableLightening();
    void DisableLightening1();

    // --- the opening flash, one step after the other on the sky flash ---
    void InitialLighteningEffect();
    void SecondEffect();
    void ThirdEffect();
    void FourthEffect();
    void Fifth();

    // --- state, for the scene's dumps and for tests ---
    int getTheme() const { return m_theme; }
    int getRainCount() const { return m_rainCount; }
    bool isRaining() const { return m_raining; }
    eng::Node* getRain() const { return m_rain.get(); }
    eng::Sprite* getTrain() const { return m_train.get(); }
    eng::Sprite* getPlane() const { return m_plane.get(); }
    eng::Sprite* getSkyFlash() const { return m_lightening.get(); }
    eng::Sprite* getScreenFlash() const { return m_screenFlash.get(); }
    int getLastFlashImage() const { return m_lastFlashImage; }
    LevelContext* getGameLayer() const { return m_gameLayer; }

    const char* kindName() const override { return "Background"; }

private:
    // Lets `sprite` show the image file `file` (texture and full rectangle of that image);
    // keeps the old image when the file cannot be loaded.
    static void showImage(eng::Sprite* sprite, const char* file);
    // Plays one of the two short thunder sounds, chosen by a random bit.
    void playSmallThunder();
    // Where the rain and the screen flash go: the game layer's heads-up layer, or null.
    eng::Node* hudLayer() const;

    eng::RefPtr<ScrollingLayer> m_layer1;       // far, z 1, speed 0.25
    eng::RefPtr<ScrollingLayer> m_layer2;       // near, z 3, speed 0.75
    eng::RefPtr<ScrollingLayer> m_layer3;       // third, z 5, never scrolled
    eng::RefPtr<ScrollingLayer> m_layer4;       // fourth, z 4, never scrolled
    eng::RefPtr<ScrollingLayer> m_effectsLayer; // z 2, parent of the train and the plane
    LevelContext* m_gameLayer = nullptr;        // not owned; null on the level selection
    eng::RefPtr<eng::Sprite> m_train;
    eng::RefPtr<eng::Sprite> m_plane;
    int m_effectsCount = 1;
    int m_theme = 1;
    int m_rainCount = 0;
    eng::RefPtr<eng::Sprite> m_lightening;      // sky flash, z 3, anchor (0, 1)
    eng::RefPtr<eng::Sprite> m_screenFlash;     // in the heads-up layer, below its items; game scene only
    int m_lastFlashImage = 1;
    bool m_raining = false;
    eng::RefPtr<eng::Node> m_rain;              // the rain emitter while it rains
    std::vector<eng::RefPtr<eng::Sprite>> m_birds;
};
