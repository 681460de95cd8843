#pragma once
// Process-wide values the whole game reads.
//
// Layout factors: screens are authored on a 480 x 320 grid; multiplying a grid position by
// these maps it to the 1024 x 768 design surface. GameApp sets them at launch. xOff/yOff
// are the same two values under the names the game scene and the physics code read:
// one variable each, so setting either name sets both.
extern float mXOffsetFactor;
extern float mYOffsetFactor;
inline float& xOff = mXOffsetFactor;
inline float& yOff = mYOffsetFactor;

// Interstitial pacing counter: pause presses, completed and failed levels since the last
// reset (reset by the main menu, every new game layer and the level-failed rule).
extern int m_iShowAd;
