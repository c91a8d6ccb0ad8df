/*
 * Keeps the current application object and the GL attributes in file-level state, reached through
 * static functions.
 */
#include "engine/platform/Application.h"

namespace engine {
namespace {
Application* s_instance = nullptr;
GLContextAttrs s_glContextAttrs;
}  // namespace

Application::Application() { s_instance = this; }

Application::~Application() {
    // A newer application may have taken the place; destroying the older one must not clear it.
    if (s_instance == this) s_instance = nullptr;
}

Application* Application::getInstance() { return s_instance; }

void Application::setGLContextAttrs(const GLContextAttrs& attrs) { s_glContextAttrs = attrs; }

GLContextAttrs Application::getGLContextAttrs() { return s_glContextAttrs; }

}  // namespace engine
