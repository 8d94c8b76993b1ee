#pragma once
// A linked GLSL ES program with its uniforms looked up by name once.
#include <string>
#include <unordered_map>

#include <GLES3/gl3.h>

#include "platform/core/Math.h"

namespace vr {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; false with the driver's log in `error` when either fails. `defines`
    // (lines of #define) go into both sources after their version line.
    bool build(const char* vertexSource, const char* fragmentSource, std::string& error,
               const char* defines = "");
    void use() const { glUseProgram(program); }
    GLuint id() const { return program; }

    // -1 when the program has no such uniform (the driver may drop unused ones).
    GLint uniform(const char* name);
    void set(const char* name, float v) { glUniform1f(uniform(name), v); }
    void set(const char* name, int v) { glUniform1i(uniform(name), v); }
    void set(const char* name, Vec2 v) { glUniform2f(uniform(name), v.x, v.y); }
    void set(const char* name, Vec3 v) { glUniform3f(uniform(name), v.x, v.y, v.z); }
    void set(const char* name, Vec4 v) { glUniform4f(uniform(name), v.x, v.y, v.z, v.w); }
    void set(const char* name, const Mat4& m);

private:
    GLuint program = 0;
    std::unordered_map<std::string, GLint> uniforms;
};

}  // namespace vr
