/*
 * Turns a vertex and a fragment source into one linked GL program and hands out its uniform
 * locations through a cache. Both stages are compiled before a program object is created, and a
 * step that fails puts the driver's log in the caller's string. The setters write to whichever
 * program is current, so use() has to come before them.
 */
#include "platform/render/ShaderProgram.h"

#include <cstring>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace vr {

namespace {
// `defines` go in after the source's first line, the one the version must stay on.
GLuint compile(GLenum kind, const char* source, const char* defines, std::string& error) {
    GLuint s = glCreateShader(kind);
    const char* firstLineEnd = std::strchr(source, '\n');
    // Counts the newline, so "#version 300 es\n" gives 16 and the defines start on the second
    // line. Without a newline it is 0 and the defines come first.
    const GLint versionLength = firstLineEnd ? GLint(firstLineEnd - source + 1) : 0;
    const char* parts[] = {source, defines, source + versionLength};
    // -1 lets GL read up to the terminating null; the first part needs a real length because its
    // pointer runs on through the whole source.
    const GLint lengths[] = {versionLength, -1, -1};
    glShaderSource(s, 3, parts, lengths);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so an empty log still reads as a valid string.
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetShaderInfoLog(s, GLsizei(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader does not compile: " + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

ShaderProgram::~ShaderProgram() {
    if (program) glDeleteProgram(program);
}

bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource, std::string& error,
                          const char* defines) {
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, defines, error);
    if (!vs) return false;
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, defines, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Detached, the shaders go at once: the driver would otherwise keep their compiled code
    // beside the program's own for as long as the program lives.
    glDetachShader(program, vs);
    glDetachShader(program, fs);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1));
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        error = std::string("program does not link: ") + log.data();
        glDeleteProgram(program);
        // Zeroed so the destructor does not delete the same name again.
        program = 0;
        return false;
    }
    return true;
}

GLint ShaderProgram::uniform(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    const GLint loc = glGetUniformLocation(program, name);
    // A -1 is cached too, so a missing uniform is asked for once; GL ignores writes to that
    // location.
    uniforms.emplace(name, loc);
    return loc;
}

void ShaderProgram::set(const char* name, const Mat4& m) {
    glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace vr
