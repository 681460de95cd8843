// Main of the JVM test program: starts the VM, loads the bridge library through the stub
// activity, runs the tests, then destroys the VM.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#include "JavaVm.h"
#include "base/Log.h"

// Read by AddressSanitizer at start-up, ignored by other builds. The VM uses SIGSEGV for
// itself (implicit null checks, safepoint polls, stack banging), and SIGBUS and SIGFPE as
// well, so the sanitizer leaves those signals to it; and the VM keeps memory it never
// frees before exit, which is not ours to report, so leak detection is off here.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=0";
}

namespace jvm {
namespace {

JavaVM* s_vm = nullptr;
JNIEnv* s_env = nullptr;
std::mutex s_outputMutex;
std::string s_output;

// The VM's own messages come here (any of its threads); they are kept for takeOutput()
// and echoed to stderr.
jint JNICALL captureOutput(FILE* stream, const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char text[4096];
    const int n = std::vsnprintf(text, sizeof text, format, copy);
    va_end(copy);
    {
        std::lock_guard<std::mutex> lock(s_outputMutex);
        s_output += text;
    }
    return std::vfprintf(stream ? stream : stderr, format, args) >= 0 ? n : -1;
}

class VmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string classPath = std::string("-Djava.class.path=") + MIRELOCK_JNI_STUB_JAR;
        JavaVMOption options[] = {
            {const_cast<char*>(classPath.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xrs"), nullptr}, // the test process keeps its own SIGINT/SIGTERM
            {const_cast<char*>("-Xmx64m"), nullptr},
            {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&captureOutput)},
        };
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = jint(std::size(options));
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        void* envOut = nullptr;
        ASSERT_EQ(JNI_CreateJavaVM(&s_vm, &envOut, &args), JNI_OK) << "the Java VM did not start";
        s_env = static_cast<JNIEnv*>(envOut);

        // Loaded from Java, as an app loads its native library: the VM runs its load hook
        // and binds the stub's native methods to it.
        jclass stub = s_env->FindClass(MIRELOCK_JNI_CLASS_PATH);
        ASSERT_NE(stub, nullptr) << "no stub activity at " << MIRELOCK_JNI_CLASS_PATH;
        jmethodID load = s_env->GetStaticMethodID(stub, "loadLibrary", "(Ljava/lang/String;)V");
        ASSERT_NE(load, nullptr);
        jstring path = s_env->NewStringUTF(MIRELOCK_BRIDGE_LIBRARY);
        s_env->CallStaticVoidMethod(stub, load, path);
        const bool failed = s_env->ExceptionCheck();
        if (failed) {
            s_env->ExceptionDescribe();
            s_env->ExceptionClear();
        }
        s_env->DeleteLocalRef(path);
        s_env->DeleteLocalRef(stub);
        ASSERT_FALSE(failed) << "the bridge library did not load: " << MIRELOCK_BRIDGE_LIBRARY;
    }

    void TearDown() override {
        if (s_vm) s_vm->DestroyJavaVM();
        s_vm = nullptr;
        s_env = nullptr;
    }
};

} // namespace

JavaVM* vm() { return s_vm; }

JNIEnv* env() { return s_env; }

std::string takeOutput() {
    std::lock_guard<std::mutex> lock(s_outputMutex);
    return std::exchange(s_output, {});
}

} // namespace jvm

int main(int argc, char** argv) {
    eng::Log::setEcho(std::getenv("MIRELOCK_TEST_LOG") != nullptr);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new jvm::VmEnvironment);
    return RUN_ALL_TESTS();
}
