// Programs built after the warm-up, which lets the driver drop its compiler's built-in functions:
// the smoothing post program is one, built the first time a frame asks for it.
#include <string>

#include "platform/render/ShaderProgram.h"
#include "platform/render/Shaders.h"
#include "tests/render/RenderFixture.h"

namespace vr::test {

TEST_F(RenderTest, ProgramsStillBuildAndDrawAfterTheWarmUpReleasedTheCompiler) {
    camera({0, 0, 0});
    box({0, 0, 5}, material({0.2f, 0.6f, 0.9f, 1}, Material::Shader::Lit));
    renderer->warmUp();
    const Image before = frame();

    struct Case {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* defines;
    };
    const Case cases[] = {
        {"mesh", shaders::kMeshVertex, shaders::kMeshFragment, ""},
        {"lamp-lit mesh", shaders::kMeshVertex, shaders::kMeshFragment, shaders::kPointLights},
        {"smoothing post", shaders::kPostVertex, shaders::kPostFragmentSmooth, ""},
    };
    for (const Case& c : cases) {
        ShaderProgram program;
        std::string error;
        EXPECT_TRUE(program.build(c.vertex, c.fragment, error, c.defines))
            << c.name << ": " << error;
        EXPECT_NE(program.id(), 0u) << c.name;
    }
    // A source that cannot compile still says so.
    ShaderProgram broken;
    std::string error;
    EXPECT_FALSE(broken.build("#version 300 es\nvoid main() { gl_Position = nope; }\n",
                              shaders::kMeshFragment, error));
    EXPECT_NE(error.find("vertex"), std::string::npos) << error;

    // The programs the renderer already had draw the same after the release and the builds.
    EXPECT_EQ(frame().rgba, before.rgba);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace vr::test
