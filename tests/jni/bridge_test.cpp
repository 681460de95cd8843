// The native bridge against a real VM: every platform operation reaches the stub activity
// with its arguments; each failed lookup, a thread without the VM and a throwing Java
// method leave their log lines, call nothing and leave no exception pending; the two
// callbacks from Java reach the game as engine events; the load hook sets the game up.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JavaVm.h"
#include "JniInterface/JniGlobals.h"
#include "app/GameApp.h"
#include "base/Log.h"
#include "director/Director.h"
#include "platform/jni/JniSupport.h"
#include "services/AndroidInterfaceManager.h"
#include "services/InterfaceManager.h"

namespace {

using Lines = std::vector<std::string>;

// className is pointed at the characters of these strings further down, so they sit at namespace
// scope, where they outlast the tests that use them.
const std::string kActivity = MIRELOCK_JNI_CLASS_PATH;
// A class the VM can find, so a showBanner call on it gets past the class lookup and fails only at
// the method lookup.
const std::string kActivityWithoutBanner = kActivity + "WithoutBanner";
const std::string kNoSuchActivity = "org/mirelock3/NoSuchActivity";

InterfaceManager& services() { return *InterfaceManagerInstance::getInstance()->getInterfaceManager(); }

// Calls a static void method of a stub class from the test (checking for an exception,
// as the VM requires).
template <typename... Args>
void callStub(const std::string& stub, const char* method, const char* signature, Args... args) {
    JNIEnv* e = jvm::env();
    jclass c = e->FindClass(stub.c_str());
    // An ASSERT returns from this helper only: the calling test is marked as failed but runs on.
    ASSERT_NE(c, nullptr) << stub;
    jmethodID m = e->GetStaticMethodID(c, method, signature);
    ASSERT_NE(m, nullptr) << method;
    // The arguments travel as C varargs, unchecked against the signature, so each must already
    // have the JNI type that the signature names.
    e->CallStaticVoidMethod(c, m, args...);
    // Asked before the next JNI call; otherwise -Xcheck:jni would print a report and TearDown
    // would count it against the bridge.
    const bool threw = e->ExceptionCheck();
    if (threw) {
        e->ExceptionDescribe();
        e->ExceptionClear();
    }
    // The main thread does not return to Java between tests, so nothing frees local references for
    // it; they are deleted by hand.
    e->DeleteLocalRef(c);
    EXPECT_FALSE(threw) << method << " threw";
}

// The stub class keeps the choice after this call, which is why SetUp sets it again for each test.
void setThrowingMethod(const char* method) {
    jstring name = jvm::env()->NewStringUTF(method);
    callStub(kActivity, "setThrowingMethod", "(Ljava/lang/String;)V", name);
    jvm::env()->DeleteLocalRef(name);
}

void setInternetAnswer(bool answer) {
    // The cast makes the template argument a jboolean, the type behind Z, rather than the int of
    // the constants.
    callStub(kActivity, "setInternetAnswer", "(Z)V", jboolean(answer ? JNI_TRUE : JNI_FALSE));
}

// The calls a stub class received since the last look, one per line, as Java saw them
// (its strings back in UTF-8).
Lines javaCalls(const std::string& stub = kActivity) {
    JNIEnv* e = jvm::env();
    jclass c = e->FindClass(stub.c_str());
    // ASSERT works only in a void function, so a missing class is reported with EXPECT and gives
    // an empty list.
    EXPECT_NE(c, nullptr) << stub;
    if (!c) return {};
    jmethodID m = e->GetStaticMethodID(c, "takeCalls", "()[B");
    // A byte array instead of a Java string: JNI's own string functions give modified UTF-8, which
    // writes a character outside the BMP as two encoded surrogates and would not match the plain
    // UTF-8 the tests expect.
    auto bytes = static_cast<jbyteArray>(e->CallStaticObjectMethod(c, m));
    EXPECT_FALSE(e->ExceptionCheck());
    std::string all(size_t(e->GetArrayLength(bytes)), '\0');
    e->GetByteArrayRegion(bytes, 0, jsize(all.size()), reinterpret_cast<jbyte*>(all.data()));
    e->DeleteLocalRef(bytes);
    e->DeleteLocalRef(c);
    Lines calls;
    // Splits at the newlines between calls. For "a\nb" (size 3) the first round takes 0 to 1, the
    // second 2 to 3, and start 4 ends the loop. An empty text gives no lines rather than one empty
    // line.
    for (size_t start = 0; !all.empty() && start <= all.size();) {
        const size_t end = std::min(all.find('\n', start), all.size());
        calls.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return calls;
}

// className, the stub's settings and its list of calls belong to the whole process, so each test
// is set between a reset of what earlier ones left and a check that the VM had nothing to complain
// of.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(jvm::vm(), nullptr) << "no Java VM";
        m_className = className;
        setInternetAnswer(false);
        setThrowingMethod("");
        javaCalls();
        javaCalls(kActivityWithoutBanner);
        // Comes after the JNI calls above, so that anything the VM printed during them is not held
        // against the test.
        jvm::takeOutput();
        m_log.emplace();
    }

    void TearDown() override {
        className = m_className;
        m_log.reset();
        // TearDown also runs when the ASSERT in SetUp has failed, and then there is no environment
        // to call.
        if (!jvm::vm()) return;
        // A JNI call of our own: the VM reports an exception left pending (or unchecked) by
        // the bridge when the thread makes its next call.
        javaCalls();
        EXPECT_EQ(jvm::takeOutput(), "") << "the VM reported a JNI fault";
    }

    // The log lines written since the last look.
    Lines takeLines() {
        // Copied first, because emplace destroys the old capture before it builds the new one.
        Lines lines = m_log->lines();
        m_log.emplace();
        return lines;
    }

private:
    const char* m_className = nullptr;
    std::optional<eng::LogCapture> m_log;
};

TEST_F(BridgeTest, EveryOperationReachesTheActivityWithItsArguments) {
    struct Case {
        std::function<void(InterfaceManager&)> operation;
        const char* javaSaw;
        const char* forwarderLine; // null: the forwarder writes none
    };
    // The score of -70000 does not fit in 16 bits, so that row also shows that the sign and the
    // full width of an int survive the trip.
    const Case cases[] = {
        {[](InterfaceManager& m) { m.RateApplication(); }, "rateApp()", "in rateAppJNI method "},
        {[](InterfaceManager& m) { m.ShowBanner(3); }, "showBanner(3)", "in showBannerJNI method "},
        {[](InterfaceManager& m) { m.HideBanner(); }, "hideBanner()", "in hideBannerJNI method "},
        {[](InterfaceManager& m) { m.showVideoAds(); }, "showVideoAds()", nullptr},
        {[](InterfaceManager& m) { m.ShowLeaderboard(4); }, "showLeaderboard(4)", "in showLeaderboardJNI method "},
        {[](InterfaceManager& m) { m.SubmitScore(5, -70000); }, "submitScore(5, -70000)",
         "in submitScoreJNI method "},
        {[](InterfaceManager& m) { m.showInterstitial(1); }, "showInterstitial(1)", "in showInterstitialJNI method "},
        {[](InterfaceManager& m) { m.UnlockAchievement(12); }, "unlockAchievement(12)",
         "in unlockAchievementJNI method "},
        {[](InterfaceManager& m) { m.showExitPopUp(); }, "exitGame()", "in exitGameJNI method "},
        {[](InterfaceManager& m) { m.ShowAchievements(); }, "showAchievements()", "in showAchievementsJNI method "},
        {[](InterfaceManager& m) { m.PostAnalyticsEvents("Level", "Finished 7"); },
         "postAnalyticsEvents(\"Level\", \"Finished 7\")", "in postAnalyticsEventsJNI method "},
        {[](InterfaceManager& m) { m.PostAnalyticsScreen("MenuScene"); }, "postAnalyticsScreen(\"MenuScene\")",
         "in postAnalyticsScreenJNI method "},
        {[](InterfaceManager& m) { m.isInternetConnected(); }, "isInternetConnected()",
         "in isInternetConnectedJNI method "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.javaSaw);
        c.operation(services());
        // Comparing the whole list also catches a call made twice or a second method called along
        // with the right one.
        EXPECT_EQ(javaCalls(), Lines{c.javaSaw});
        Lines expected;
        if (c.forwarderLine) expected.push_back(std::string("JNI: ") + c.forwarderLine);
        expected.push_back("JNI: in end method of JniInterface");
        EXPECT_EQ(takeLines(), expected);
    }
}

TEST_F(BridgeTest, TextArrivesInJavaAsWritten) {
    const struct {
        // In the "a\xFFz" row the z also ends the hex escape; a letter from a to f there would be
        // read as part of it.
        const char* text;
        const char* javaSees; // UTF-8 of the Java string
    } cases[] = {
        {"", ""},
        {"Level 7", "Level 7"},
        {"Döner für 5 €", "Döner für 5 €"},
        {"Sterne \xF0\x9F\x8C\x9F", "Sterne \xF0\x9F\x8C\x9F"}, // outside the BMP: a surrogate pair in Java
        {"a\xFFz", "a\xEF\xBF\xBDz"},                            // not UTF-8: U+FFFD
        {"cut \xE2\x82", "cut \xEF\xBF\xBD"},                      // truncated sequence
        {"\xED\xA0\x80", "\xEF\xBF\xBD"},                          // an encoded surrogate
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong "/"
    };
    // The number of U+FFFD depends on the fault: the truncated E2 82 and the surrogate ED A0 80
    // become one each, while the overlong C0 AF becomes two, one per byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        services().PostAnalyticsScreen(c.text);
        services().PostAnalyticsEvents(c.text, "Shop");
        // The parentheses keep the commas inside the braces from splitting the macro's arguments.
        EXPECT_EQ(javaCalls(), (Lines{"postAnalyticsScreen(\"" + std::string(c.javaSees) + "\")",
                                      "postAnalyticsEvents(\"" + std::string(c.javaSees) + "\", \"Shop\")"}));
    }
}

TEST_F(BridgeTest, AFailedLookupIsLoggedCallsNothingAndALaterCallWorks) {
    const struct {
        const std::string* classPath;
        std::function<void(InterfaceManager&)> operation;
        // Compared exactly and in order: the line with the reason comes after the end line, not
        // before it.
        Lines lines;
        const char* laterJavaSaw;
    } cases[] = {
        {&kNoSuchActivity,
         [](InterfaceManager& m) { m.showInterstitial(1); },
         {"JNI: in showInterstitialJNI method ", "JNI: in end method of JniInterface",
          "JNI: Give the correct Class Path"},
         "showInterstitial(1)"},
        {&kActivityWithoutBanner,
         [](InterfaceManager& m) { m.ShowBanner(1); },
         {"JNI: in showBannerJNI method ", "JNI: in end method of JniInterface",
          "JNI: get method id of showBanner error"},
         "showBanner(1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.classPath);
        className = c.classPath->c_str();
        c.operation(services());
        EXPECT_EQ(takeLines(), c.lines);
        // This look is also the thread's next JNI call, at which the VM would report a pending
        // exception, so it has to come before takeOutput() below.
        EXPECT_TRUE(javaCalls(kActivityWithoutBanner).empty());
        EXPECT_EQ(jvm::takeOutput(), "") << "an exception was left pending";

        // The same operation with the right class must now go through, which shows that a failed
        // lookup is not remembered.
        className = kActivity.c_str();
        c.operation(services());
        EXPECT_EQ(javaCalls(), Lines{c.laterJavaSaw});
        EXPECT_EQ(takeLines().back(), "JNI: in end method of JniInterface");
    }
    // The stub without showBanner still answers its other methods: lookups are by method.
    className = kActivityWithoutBanner.c_str();
    services().HideBanner();
    EXPECT_EQ(javaCalls(kActivityWithoutBanner), Lines{"hideBanner()"});
}

TEST_F(BridgeTest, TheInternetCheckAnswersAndKeepsTheAnswer) {
    InterfaceManager& m = services();
    // The answer changes in both directions, so a flag that is only ever set, or only ever
    // cleared, fails.
    for (bool answer : {true, false, true}) {
        setInternetAnswer(answer);
        EXPECT_EQ(m.isInternetConnected(), answer);
        // The qualified name bypasses the virtual call, so this reads what the base class stored
        // instead of asking Java again.
        EXPECT_EQ(m.InterfaceManager::isInternetConnected(), answer) << "the kept flag";
    }
    // Connected a moment ago, then the class cannot be found: false, and the flag with it.
    className = kNoSuchActivity.c_str();
    // The loop ended on true, so a false here cannot be left over from it.
    EXPECT_FALSE(m.isInternetConnected());
    EXPECT_FALSE(m.InterfaceManager::isInternetConnected());
    EXPECT_EQ(takeLines().back(), "JNI: Give the correct Class Path");
}

TEST_F(BridgeTest, AnExceptionThrownInJavaIsClearedAndLogged) {
    setThrowingMethod("showInterstitial");
    services().showInterstitial(1);
    // The stub notes a call before it throws, so the call that failed is in the list too.
    EXPECT_EQ(javaCalls(), Lines{"showInterstitial(1)"});
    EXPECT_EQ(takeLines(), (Lines{"JNI: in showInterstitialJNI method ", "JNI: in end method of JniInterface",
                                  "JNI: showInterstitial threw a Java exception; it was cleared"}));

    // With the stub set to answer true, a false result can only come from the exception.
    setInternetAnswer(true);
    setThrowingMethod("isInternetConnected");
    EXPECT_FALSE(services().isInternetConnected()) << "a check that threw is no answer";

    setThrowingMethod("");
    services().showInterstitial(1);
    // The list was last emptied before the internet check, so the check that threw stands in it
    // ahead of the later call.
    EXPECT_EQ(javaCalls(), (Lines{"isInternetConnected()", "showInterstitial(1)"}));
}

TEST_F(BridgeTest, AThreadTheVmDoesNotKnowIsRefused) {
    std::thread worker([] { services().showInterstitial(1); });
    // Joined before the log is read, so the worker's lines are complete and the two threads do not
    // use the capture at the same time.
    worker.join();
    EXPECT_EQ(takeLines(), (Lines{"JNI: in showInterstitialJNI method ", "JNI: in end method of JniInterface",
                                  "JNI: Failed to get the environment using GetEnv()"}));
    EXPECT_TRUE(javaCalls().empty());

    services().showInterstitial(1);
    EXPECT_EQ(javaCalls(), Lines{"showInterstitial(1)"});
}

TEST_F(BridgeTest, VideoCallbacksFromJavaBecomeEngineEvents) {
    auto& events = eng::Director::getInstance()->getEventDispatcher();
    int succeeded = 0, failed = 0;
    // The listeners hold references to the two local counters, so both must be removed before the
    // test returns.
    events.addCustomEventListener("VIDEOSTATUSTRUE", [&](eng::EventCustom*) { ++succeeded; });
    events.addCustomEventListener("VIDEOSTATUSFALSE", [&](eng::EventCustom*) { ++failed; });

    callStub(kActivity, "fireVideoSucceeded", "()V");
    // Read straight after the call with no frame run in between: the event has to be dispatched
    // within the callback itself.
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 0);
    callStub(kActivity, "fireVideoFailed", "()V");
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 1);

    // With no listener for it, an event reaches nobody and changes nothing.
    events.removeCustomEventListeners("VIDEOSTATUSFALSE");
    callStub(kActivity, "fireVideoFailed", "()V");
    EXPECT_EQ(succeeded, 1);
    EXPECT_EQ(failed, 1);
    events.removeCustomEventListeners("VIDEOSTATUSTRUE");
    callStub(kActivity, "fireVideoSucceeded", "()V");
    EXPECT_EQ(succeeded, 1);
    EXPECT_TRUE(takeLines().empty());
}

TEST_F(BridgeTest, TheLoadHookSetsUpTheGameOnce) {
    EXPECT_EQ(eng::jni::getJavaVM(), jvm::vm());
    eng::Application* app = eng::jni::application();
    // The cast gives null for a missing object as well as for one of another type, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<GameApp*>(app), nullptr);
    EXPECT_NE(dynamic_cast<AndroidInterfaceManager*>(&services()), nullptr);

    // A second load (another class loader) keeps the first application object.
    void* library = dlopen(MIRELOCK_BRIDGE_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD loads nothing and gives a handle only if the library is already in the process,
    // so null means the VM did not load it from this path.
    ASSERT_NE(library, nullptr);
    auto onLoad = reinterpret_cast<jint (*)(JavaVM*, void*)>(dlsym(library, "JNI_OnLoad"));
    ASSERT_NE(onLoad, nullptr);
    // Called by hand with the arguments the VM would pass. The result is the JNI version the
    // library asks for, which need not be the 1.8 the VM was started with.
    EXPECT_EQ(onLoad(jvm::vm(), nullptr), JNI_VERSION_1_4);
    EXPECT_EQ(eng::jni::application(), app);
    EXPECT_NE(dynamic_cast<AndroidInterfaceManager*>(&services()), nullptr);
    EXPECT_EQ(takeLines(), Lines{"jni: the application object exists already; the second one is dropped"});
    // Gives back only the reference dlopen added; the VM's own keeps the library loaded.
    dlclose(library);
}

} // namespace
