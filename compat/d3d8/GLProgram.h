#pragma once
// Building the layer's GLSL programs.

#include <epoxy/gl.h>

#include <string>

namespace compat::d3d8 {

// Compiles both shaders and links them into a new program. Returns 0 and the driver's log in
// `error` when a step fails; the shaders themselves never outlive the call.
GLuint linkProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace compat::d3d8
