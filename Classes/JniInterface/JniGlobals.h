#pragma once
// The bridge's process-wide JNI state, for the bridge itself and its tests. Written on
// every lookup from the engine's main thread; nothing is locked.
#include <jni.h>

// The environment of the last lookup (null after a failed one).
extern JNIEnv* env;
// The slash-separated class path of the app's activity, whose static methods the C
// functions call; set by the build (MIRELOCK_JNI_CLASS_PATH).
extern const char* className;

// Finds the static method `name` with the JNI `signature` in the class at `className`,
// keeping that class for the call that follows. Null, with one log line, when the thread
// has no environment or the class or method does not exist; no Java exception is left
// pending.
jmethodID lookUpStaticMethod(const char* name, const char* signature);
