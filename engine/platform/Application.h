#pragma once
// The application object's base: the launcher calls these at the four moments of the
// app's life. One instance per process.
namespace eng {

struct GLContextAttrs {
    int redBits = 8, greenBits = 8, blueBits = 8, alphaBits = 8, depthBits = 24, stencilBits = 8;
};

class Application {
public:
    virtual ~Application() = default;
    // While the drawing context is configured.
    virtual void initGLContextAttrs() {}
    // Launching has finished: build the first scene. Returns success.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& a) { s_attrs = a; }
    static const GLContextAttrs& getGLContextAttrs() { return s_attrs; }

private:
    static inline GLContextAttrs s_attrs{};
};

} // namespace eng
