// The native bridge: the C functions that call the app's Java activity, their method
// lookup, the library's load hook and the two callbacks Java makes when a rewarded video
// ends. Everything runs on the engine's main thread.
#include "JniInterface/JniInterface.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "JniInterface/JniGlobals.h"
#include "app/GameApp.h"
#include "base/Log.h"
#include "platform/jni/JniSupport.h"
#include "services/AndroidInterfaceManager.h"

#if defined(__ANDROID__)
#include <android/log.h>
#endif

#if !defined(MIRELOCK_JNI_CLASS_PATH) || !defined(MIRELOCK_JNI_NATIVE_PREFIX)
#error "the build sets the activity's class path and its JNI name prefix"
#endif

JNIEnv* env = nullptr;
const char* className = MIRELOCK_JNI_CLASS_PATH;

namespace {

JavaVM* s_javaVM = nullptr;        // set by the load hook, valid while the library is loaded
jclass s_activityClass = nullptr;  // local reference from the last lookup, dropped after its call

// The JDK's jni.h declares AttachCurrentThread with a void** out-parameter, the NDK's with
// JNIEnv**: this converts to whichever the header asks for.
struct EnvOut {
    JNIEnv** target;
    operator void**() const { return reinterpret_cast<void**>(target); }
    operator JNIEnv**() const { return target; }
};

void releaseActivityClass() {
    if (s_activityClass) env->DeleteLocalRef(s_activityClass);
    s_activityClass = nullptr;
}

// Ends a call into Java. An exception the Java method threw must not stay pending: every
// later JNI call of this thread would be made with it pending (and on a device it would
// be thrown back into Java when the engine's frame returns). True if none was thrown.
bool finishCall(const char* method) {
    const bool threw = env->ExceptionCheck();
    if (threw) {
        env->ExceptionClear();
        jniLog("%s threw a Java exception; it was cleared", method);
    }
    releaseActivityClass();
    return !threw;
}

template <typename... Args>
void callStaticVoid(const char* method, const char* signature, Args... args) {
    jniLog("in end method of JniInterface");
    jmethodID id = lookUpStaticMethod(method, signature);
    if (!id) return;
    env->CallStaticVoidMethod(s_activityClass, id, args...);
    finishCall(method);
}

// A Java string argument, released when the call is done.
class JavaString {
public:
    explicit JavaString(const char* utf8) : m_string(eng::jni::newString(env, utf8 ? utf8 : "")) {}
    ~JavaString() {
        if (m_string) env->DeleteLocalRef(m_string);
    }
    JavaString(const JavaString&) = delete;
    JavaString& operator=(const JavaString&) = delete;
    jstring get() const { return m_string; }

private:
    jstring m_string;
};

// Strings for a call, once its lookup succeeded; false (one log line, class dropped) when
// the VM has no memory left for them.
bool stringsMade(const char* method, std::initializer_list<const JavaString*> strings) {
    for (const JavaString* s : strings) {
        if (!s->get()) {
            jniLog("%s: no Java memory left for its text; not called", method);
            releaseActivityClass();
            return false;
        }
    }
    return true;
}

InterfaceManager& androidServices() { return AndroidInterfaceManager::shared(); }

} // namespace

void jniLog(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
#if defined(__ANDROID__)
    __android_log_write(ANDROID_LOG_INFO, "JNI", line);
#else
    eng::Log::debug(std::string("JNI: ") + line);
#endif
}

jmethodID lookUpStaticMethod(const char* name, const char* signature) {
    if (!s_javaVM || s_javaVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        env = nullptr;
        jniLog("Failed to get the environment using GetEnv()");
        return nullptr;
    }
    // The thread is attached already (GetEnv found it); this only confirms the environment.
    if (s_javaVM->AttachCurrentThread(EnvOut{&env}, nullptr) < 0) {
        jniLog("Failed to get the environment using AttachCurrentThread()");
        return nullptr;
    }
    s_activityClass = className ? env->FindClass(className) : nullptr;
    if (!s_activityClass) {
        env->ExceptionClear(); // NoClassDefFoundError
        jniLog("Give the correct Class Path");
        return nullptr;
    }
    jmethodID id = env->GetStaticMethodID(s_activityClass, name, signature);
    if (!id) {
        env->ExceptionClear(); // NoSuchMethodError
        releaseActivityClass();
        jniLog("get method id of %s error", name);
        return nullptr;
    }
    return id;
}

extern "C" {

void rateApp() { callStaticVoid("rateApp", "()V"); }
void showBanner(int banner) { callStaticVoid("showBanner", "(I)V", jint(banner)); }
void hideBanner() { callStaticVoid("hideBanner", "()V"); }
void showVideoAds() { callStaticVoid("showVideoAds", "()V"); }
void showLeaderboard(int leaderboard) { callStaticVoid("showLeaderboard", "(I)V", jint(leaderboard)); }
void submitScore(int leaderboard, int score) {
    callStaticVoid("submitScore", "(II)V", jint(leaderboard), jint(score));
}
void showInterstitial(int placement) { callStaticVoid("showInterstitial", "(I)V", jint(placement)); }
void unlockAchievement(int achievement) { callStaticVoid("unlockAchievement", "(I)V", jint(achievement)); }
void exitGame() { callStaticVoid("exitGame", "()V"); }
void showAchievements() { callStaticVoid("showAchievements", "()V"); }

void postAnalyticsEvents(const char* category, const char* action) {
    jniLog("in end method of JniInterface");
    jmethodID id = lookUpStaticMethod("postAnalyticsEvents", "(Ljava/lang/String;Ljava/lang/String;)V");
    if (!id) return;
    const JavaString a(category), b(action);
    if (!stringsMade("postAnalyticsEvents", {&a, &b})) return;
    env->CallStaticVoidMethod(s_activityClass, id, a.get(), b.get());
    finishCall("postAnalyticsEvents");
}

void postAnalyticsScreen(const char* screen) {
    jniLog("in end method of JniInterface");
    jmethodID id = lookUpStaticMethod("postAnalyticsScreen", "(Ljava/lang/String;)V");
    if (!id) return;
    const JavaString s(screen);
    if (!stringsMade("postAnalyticsScreen", {&s})) return;
    env->CallStaticVoidMethod(s_activityClass, id, s.get());
    finishCall("postAnalyticsScreen");
}

bool isInternetConnected() {
    jniLog("in end method of JniInterface");
    jmethodID id = lookUpStaticMethod("isInternetConnected", "()Z");
    if (!id) return false;
    const jboolean connected = env->CallStaticBooleanMethod(s_activityClass, id);
    return finishCall("isInternetConnected") && connected == JNI_TRUE;
}

} // extern "C"

// The application's start-up hook: the one GameApp of the process, which the device's
// lifecycle calls then drive.
void eng::jni::appInit(JNIEnv*) { startApplication(std::make_unique<GameApp>()); }

// The VM calls this when it loads the library, before any native method of it runs: the
// platform services become the Android ones before anything asks for them, then the
// application object is made.
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::jni::setJavaVM(vm);
    s_javaVM = vm;
    InterfaceManagerInstance::selectImplementation(&androidServices);
    eng::jni::appInit(eng::jni::getEnv());
    return JNI_VERSION_1_4;
}

// The activity's native methods, under the names the VM looks for: "Java_", the class
// path with "_" written "_1" and "/" as "_", "_", the method name.
#define MIRELOCK_JNI_JOIN2(a, b) a##b
#define MIRELOCK_JNI_JOIN(a, b) MIRELOCK_JNI_JOIN2(a, b)
#define MIRELOCK_JNI_NATIVE(method) MIRELOCK_JNI_JOIN(MIRELOCK_JNI_NATIVE_PREFIX, _##method)

// Java calls these on the engine's main thread when a rewarded video has ended; the event
// is dispatched at once.
extern "C" JNIEXPORT void JNICALL MIRELOCK_JNI_NATIVE(inVideoAdsSuccessed)(JNIEnv*, jobject) {
    InterfaceManagerInstance::getInstance()->getInterfaceManager()->OnVideoAdsSuccess();
}

extern "C" JNIEXPORT void JNICALL MIRELOCK_JNI_NATIVE(inVideoAdsFailed)(JNIEnv*, jobject) {
    InterfaceManagerInstance::getInstance()->getInterfaceManager()->OnVideoAdsFailed();
}
