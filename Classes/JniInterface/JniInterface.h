#pragma once
// The native bridge's C functions: each calls one static method of the app's activity
// class through JNI. Declared without JNI types so that the game's forwarders
// (JNIGameInterface) compile without jni.h; defined only in the bridge library.
//
// Every call comes from the engine's main thread, which the VM has attached. A failure
// (no environment, no class, no method, an exception thrown in Java) leaves one log line
// and the call does nothing; the internet check then answers false.

extern "C" {
void rateApp();
void showBanner(int banner);
void hideBanner();
void showVideoAds();
void showLeaderboard(int leaderboard);
void submitScore(int leaderboard, int score);
void showInterstitial(int placement);
void unlockAchievement(int achievement);
void exitGame();
void showAchievements();
// The strings are UTF-8 text.
void postAnalyticsEvents(const char* category, const char* action);
void postAnalyticsScreen(const char* screen);
bool isInternetConnected();
}

// The bridge's log: one line at info priority under the tag "JNI" (the Android log on a
// device; the engine log elsewhere, as "JNI: <line>"). printf-style.
void jniLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
