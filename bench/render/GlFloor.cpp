// What this machine's OpenGL costs in memory before the game draws anything of its own: a window
// like the game's (1280 x 720, GL 3.3 core, no depth buffer) that only clears, or that draws one
// shaded full-screen triangle. Prints the process's peak resident memory, to set beside the game's.
//
//   gl_floor clear|triangle [frames]

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// The kernel keeps VmHWM as the highest resident size so far, in kB. The atol call starts after
// the six characters of "VmHWM:", skips the blanks and stops at the unit. A file that will not
// open yields no lines, so the result is then -1.
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Needs a current GL context. A failed compile ends the process with status 1, so callers use the
// returned name without a check.
GLuint Compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "shader: %s\n", log);
        std::exit(1);
    }
    return s;
}

// A sky-like gradient with a little lighting maths: about what one of the game's passes asks of the
// shader compiler.
const char* kVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
})";
const char* kFragment = R"(#version 330 core
in vec2 vUv;
uniform float uTime;
out vec4 oColor;
void main() {
    vec3 n = normalize(vec3(vUv - 0.5, 1.0));
    vec3 sun = normalize(vec3(cos(uTime), 0.6, sin(uTime)));
    float light = max(dot(n, sun), 0.0);
    vec3 c = mix(vec3(0.4, 0.4, 0.38), vec3(0.32, 0.52, 0.85), vUv.y) * (0.4 + light);
    oColor = vec4(pow(c / (c + 1.0), vec3(1.0 / 2.2)), 1.0);
})";

} // namespace

int main(int argc, char** argv) {
    const bool triangle = argc > 1 && std::strcmp(argv[1], "triangle") == 0;
    // The argc test comes first, so strcmp never gets the null argv[1] of a call without
    // arguments.
    if (argc < 2 || (!triangle && std::strcmp(argv[1], "clear") != 0)) {
        std::fprintf(stderr, "usage: gl_floor clear|triangle [frames]\n");
        return 2;
    }
    // Text that is no number becomes 0: the loop then draws nothing and the figure is that of the
    // window, context and any shaders.
    const int frames = argc > 2 ? std::atoi(argv[2]) : 300;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("gl_floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280,
                                          720, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "no GL window: %s\n", SDL_GetError());
        return 1;
    }
    // In clear mode both stay 0 and no shader is compiled, so the two modes differ by the cost of
    // the program and the draw.
    GLuint program = 0, vao = 0;
    if (triangle) {
        program = glCreateProgram();
        glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
        glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
        glLinkProgram(program);
        // The core profile draws only with a vertex array bound, even one without attributes.
        glGenVertexArrays(1, &vao);
    }
    for (int i = 0; i < frames; ++i) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (triangle) {
            glUseProgram(program);
            glUniform1f(glGetUniformLocation(program, "uTime"), static_cast<float>(i) / 60.0f);
            glBindVertexArray(vao);
            // No vertex buffer is read: kVertex makes the corners (-1,-1), (3,-1) and (-1,3) from
            // gl_VertexID, one triangle that covers the whole -1 to 1 square.
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
        SDL_GL_SwapWindow(window);
    }
    // Printed before the context is deleted, because glGetString needs it. A high-water mark read
    // last still includes start-up; 51,200 kB prints as 50.0 MB.
    std::printf("%s: %s, %d frames, peak resident %.1f MB\n", argv[1],
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), frames, PeakResidentKb() / 1024.0);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
