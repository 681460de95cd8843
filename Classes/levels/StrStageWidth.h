#pragma once
// The stage width of one level file, measured once per jungle game scene.
struct StrStageWidth {
    int level = 0;      // 1 to 24
    float width = 0.0f; // grid units (XmlParsing::getStageWidth)
};
