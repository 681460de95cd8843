#pragma once
// The one Java VM of the JVM test program (a process can create only one). The program's
// main starts it before the first test with -Xcheck:jni and the stub activity on its class
// path, and loads the native bridge library through the stub, as an app would.
#include <jni.h>

#include <string>

namespace jvm {

JavaVM* vm();
// The main thread's environment, on which the tests run.
JNIEnv* env();
// What the VM itself printed since the last call: -Xcheck:jni reports a JNI call made with
// an exception pending, or without checking for one, at the next JNI call of the thread.
std::string takeOutput();

} // namespace jvm
