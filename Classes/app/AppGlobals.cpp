/*
 * Holds the shared layout factors, zero until launch, and the ad counter.
 */
#include "app/AppGlobals.h"

float mXOffsetFactor = 0.0f;
float mYOffsetFactor = 0.0f;
int m_iShowAd = 0;
