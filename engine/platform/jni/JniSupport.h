#pragma once
// The engine's JNI support for the phone build: the Java VM the native library was loaded
// into, the calling thread's environment, Java strings from UTF-8, and the start-up hook
// that makes the application object. Only the native bridge library compiles this (it
// needs jni.h); the engine and game libraries do not.
//
// Everything here is used from the engine's main thread, like the rest of the engine.
#include <jni.h>

#include <memory>
#include <string_view>

#include "platform/Application.h"

namespace eng::jni {

// Set by the native library's load hook; the VM outlives everything that uses it.
void setJavaVM(JavaVM* vm);
JavaVM* getJavaVM();

// The calling thread's environment (JNI 1.4), or null with one log line when there is no
// VM yet or the thread is not attached to it. Never attaches a thread by itself.
JNIEnv* getEnv();

// A new local Java string holding the text of `utf8`. The VM's own UTF-8 entry point takes
// its modified UTF-8 and garbles characters outside the Basic Multilingual Plane (an emoji
// arrives as one wrong character), so the text is decoded here and handed over as UTF-16;
// malformed bytes become U+FFFD. Null (with the VM's exception cleared) if the VM is out
// of memory.
jstring newString(JNIEnv* env, std::string_view utf8);

// The start-up hook of the phone build, called by the native library's load hook once the
// VM is set. It is defined by the application, not by the engine: it creates the
// application object and hands it to startApplication().
void appInit(JNIEnv* env);

// Keeps the application object for the rest of the process; the device's lifecycle calls
// reach it through application(). One application per process: a second one is dropped
// with a log line and the first stays.
void startApplication(std::unique_ptr<Application> app);
Application* application();

} // namespace eng::jni
