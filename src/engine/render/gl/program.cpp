/*
 * Compiles the two stages, links them and hands the program to the caller, who owns it. Each
 * failure deletes the GL objects made so far, writes the driver's log to `error` and returns 0. A
 * GL context must be current.
 */
#include "engine/render/gl/program.h"

namespace mw::gl {
namespace {

GLuint Compile(GLenum type, const std::string& source, std::string* error) {
  const GLuint s = glCreateShader(type);
  const char* p = source.c_str();
  // GL copies the source during this call; the null lengths mean it reads up to the terminating
  // zero.
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (ok) return s;
  char log[2048] = {};
  glGetShaderInfoLog(s, sizeof log, nullptr, log);
  glDeleteShader(s);
  *error =
      std::string(type == GL_VERTEX_SHADER ? "the vertex stage" : "the fragment stage") + " does not compile: " + log;
  return 0;
}

}  // namespace

GLuint LinkProgram(const std::string& vertex, const std::string& fragment, std::string* error) {
  const GLuint v = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!v) return 0;
  const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  const GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // An attached shader is only marked here and goes away with the program, so both outcomes of the
  // link are covered.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (ok) return p;
  char log[2048] = {};
  glGetProgramInfoLog(p, sizeof log, nullptr, log);
  glDeleteProgram(p);
  *error = std::string("the stages do not link: ") + log;
  return 0;
}

}  // namespace mw::gl
