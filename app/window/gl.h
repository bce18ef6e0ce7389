#pragma once
// The one place the renderer gets OpenGL from: OpenGL 3.3 core through libepoxy on the desktop,
// OpenGL ES 3.0 (WebGL 2) in the browser. The renderer keeps to what both have.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace app::window {

// The first lines of every shader; the sources after them are the same GLSL on both.
#if defined(__EMSCRIPTEN__)
inline constexpr const char* kShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
#endif

}  // namespace app::window
