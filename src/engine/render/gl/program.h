#pragma once
// Building an OpenGL program from its two stages, for every drawer: the scene's, the panels'
// and the headset's copy pass.
#include <epoxy/gl.h>

#include <string>

namespace mw::gl {

// The linked program, or 0 with the stage that failed and the driver's log in `error`. Nothing
// is left behind on failure.
GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string* error);

}  // namespace mw::gl
