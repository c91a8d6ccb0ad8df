#pragma once
// The application object the platform's glue drives: the game derives its delegate from it. The
// glue creates the one instance at start, asks it for the GL context attributes before the GL
// surface exists, calls applicationDidFinishLaunching once the surface and the GL view exist, and
// reports every move to the background and every return to the foreground, between frames.
//
// Main thread only.
namespace engine {

// Bits per channel of the GL surface the application asks for.
struct GLContextAttrs {
    int redBits = 8;
    int greenBits = 8;
    int blueBits = 8;
    int alphaBits = 8;
    int depthBits = 24;
    int stencilBits = 8;
    bool operator==(const GLContextAttrs&) const = default;
};

class Application {
public:
    // The application object, or null while none exists.
    static Application* getInstance();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    virtual ~Application();

    // Sets the attributes the GL surface is made with (setGLContextAttrs).
    virtual void initGLContextAttrs() {}
    // The GL view exists; false ends the start.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    // Becomes the instance (a second application replaces the first as the instance).
    Application();
};

}  // namespace engine
