/*
 * Holds the process-wide Java VM pointer and application object, and turns UTF-8 text into Java
 * strings. setJavaVM() has to run before getEnv() can give an environment, which callers then pass
 * to newString(). Neither shared value is guarded by a lock.
 */
#include "platform/jni/JniSupport.h"

#include <string>

#include "base/Log.h"

namespace eng::jni {
namespace {

JavaVM* s_vm = nullptr;

// The function-local static is built on first call, so the slot is ready however early
// startApplication() runs.
std::unique_ptr<Application>& applicationSlot() {
    static std::unique_ptr<Application> app;
    return app;
}

// The UTF-16 form of `utf8`. A sequence that is truncated, overlong, a UTF-16
// surrogate or past U+10FFFF becomes one U+FFFD for the bytes read so far.
std::u16string utf16FromUtf8(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no UTF-8 sequence yields more UTF-16 units than it has bytes.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        char32_t cp = 0;
        size_t length = 0;
        if (lead < 0x80) {
            out.push_back(char16_t(lead));
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            cp = lead & 0x1Fu;
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            cp = lead & 0x0Fu;
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            cp = lead & 0x07u;
            length = 4;
        } else {
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        size_t read = 1;
        while (read < length && i + read < utf8.size()) {
            const auto next = static_cast<unsigned char>(utf8[i + read]);
            // The offending byte stays unread and starts the next round: E2 82 41 gives one
            // U+FFFD, then 'A'.
            if ((next & 0xC0u) != 0x80u) break;
            cp = (cp << 6) | (next & 0x3Fu);
            ++read;
        }
        i += read;
        const bool complete = read == length;
        // Two-byte forms pass because leads C0 and C1 were refused above; E0 80 80 decodes to 0,
        // below 0x800, and fails.
        const bool shortest = (length == 2) || (length == 3 && cp >= 0x800) || (length == 4 && cp >= 0x10000);
        const bool scalar = cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!complete || !shortest || !scalar) {
            out.push_back(u'\uFFFD');
        } else if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

} // namespace

void setJavaVM(JavaVM* vm) { s_vm = vm; }

JavaVM* getJavaVM() { return s_vm; }

JNIEnv* getEnv() {
    if (!s_vm) {
        Log::write("jni: no Java VM yet; the native library was not loaded by one");
        return nullptr;
    }
    void* env = nullptr;
    if (s_vm->GetEnv(&env, JNI_VERSION_1_4) != JNI_OK) {
        Log::write("jni: this thread is not attached to the Java VM");
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

jstring newString(JNIEnv* env, std::string_view utf8) {
    const std::u16string text = utf16FromUtf8(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // The length is passed explicitly, so a zero character inside the text does not end the
    // string.
    jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
    // A pending exception would make most later JNI calls on this thread illegal.
    if (!s) env->ExceptionClear(); // OutOfMemoryError
    return s;
}

void startApplication(std::unique_ptr<Application> app) {
    auto& slot = applicationSlot();
    if (slot) {
        // The rejected object is destroyed with the parameter `app`, so pointers from
        // application() stay valid.
        Log::write("jni: the application object exists already; the second one is dropped");
        return;
    }
    slot = std::move(app);
}

Application* application() { return applicationSlot().get(); }

} // namespace eng::jni
