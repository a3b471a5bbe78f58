/*
 * Creates a GL context without a window through EGL, trying desktop OpenGL 3.3 core first and
 * OpenGL ES 3 second. CreateOffscreenContext fills an EglContext in steps: display, config,
 * context and, where the driver needs one, a tiny surface. The first attempt that can be made
 * current wins. The EglContext owns the handles from the start, so an early return leaves the
 * cleanup to its destructor.
 */
#include "engine/core/Log.h"
#include "engine/render/GraphicsContext.h"

#include <dlfcn.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>
#include <link.h>
#include <string>
#include <vector>

namespace engine {
namespace {

// The EGL_NO_* values mark what has not been created, which lets the destructor handle a partly
// built context.
class EglContext : public GraphicsContext {
public:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    std::string what;

    ~EglContext() override {
        if (display == EGL_NO_DISPLAY) return;
        // Unbinds first, because EGL puts off destroying a context or surface while it is current.
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        eglTerminate(display);
    }
    void MakeCurrent() override {
        // The surface may be EGL_NO_SURFACE here, which is valid when the display supports
        // surfaceless contexts.
        if (eglGetCurrentContext() != context) eglMakeCurrent(display, surface, surface, context);
    }
    bool hasScreen() const override { return false; }
    // Nothing ever shows these frames, so nothing would make the driver let go of their commands
    // and buffers: finish each one.
    void Present() override { glFinish(); }
    std::string description() const override { return what; }
};

// Matches whole names in a space-separated list, so a name that is only the beginning of a longer
// one does not count. A null list has no extensions.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    std::string_view all(list), n(name);
    // Keeps looking after a partial hit, since the exact name may come later in the list.
    for (size_t at = all.find(n); at != std::string_view::npos; at = all.find(n, at + 1)) {
        bool start = at == 0 || all[at - 1] == ' ';
        bool end = at + n.size() == all.size() || all[at + n.size()] == ' ';
        if (start && end) return true;
    }
    return false;
}

} // namespace

std::shared_ptr<GraphicsContext> CreateOffscreenContext() {
    // libepoxy aborts the process when it cannot find libEGL; look first.
    if (void* lib = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL)) {
        // This was only a probe; libepoxy opens the library for itself.
        dlclose(lib);
    } else {
        Log::Warning("offscreen GL: libEGL.so.1 is not installed");
        return nullptr;
    }
    auto ctx = std::make_shared<EglContext>();
    // Asking without a display returns the client extensions, or null where EGL cannot answer
    // that; HasExtension accepts null.
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    // Surfaceless needs no display server at all; otherwise take whatever EGL's default is.
    if (HasExtension(clientExts, "EGL_MESA_platform_surfaceless"))
        ctx->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (ctx->display == EGL_NO_DISPLAY) ctx->display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    EGLint major = 0, minor = 0;
    if (ctx->display == EGL_NO_DISPLAY || !eglInitialize(ctx->display, &major, &minor)) {
        Log::Warning("offscreen GL: no EGL display (error 0x", std::hex, eglGetError(), ")");
        // Keeps the destructor from terminating a display that was never initialised.
        ctx->display = EGL_NO_DISPLAY;
        return nullptr;
    }

    struct Attempt {
        EGLenum api;
        EGLint renderable;
        std::vector<EGLint> attribs;
        const char* name;
    };
    const Attempt attempts[] = {
        {EGL_OPENGL_API,
         EGL_OPENGL_BIT,
         {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
          EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE},
         "OpenGL 3.3 core"},
        {EGL_OPENGL_ES_API, EGL_OPENGL_ES3_BIT, {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE}, "OpenGL ES 3"},
    };
    const char* displayExts = eglQueryString(ctx->display, EGL_EXTENSIONS);
    bool surfaceless = HasExtension(displayExts, "EGL_KHR_surfaceless_context");
    for (const Attempt& a : attempts) {
        // Selects the API that eglCreateContext will create for, so it has to come before that
        // call in each attempt.
        if (!eglBindAPI(a.api)) continue;
        // A surface type of 0 puts no demand on the config; without surfaceless support the config
        // must allow a pbuffer.
        EGLint want[] = {EGL_SURFACE_TYPE, surfaceless ? 0 : EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                         a.renderable, EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(ctx->display, want, &config, 1, &count) || count == 0) {
            // A context can do without a config if the display allows it, but a pbuffer cannot, so
            // this way out is for surfaceless displays only.
            if (!surfaceless || !HasExtension(displayExts, "EGL_KHR_no_config_context")) continue;
            config = EGL_NO_CONFIG_KHR;
        }
        ctx->context = eglCreateContext(ctx->display, config, EGL_NO_CONTEXT, a.attribs.data());
        if (ctx->context == EGL_NO_CONTEXT) continue;
        if (!surfaceless) {
            // One pixel is enough: the surface is there so that the context can be made current.
            EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
            ctx->surface = eglCreatePbufferSurface(ctx->display, config, size);
        }
        if (eglMakeCurrent(ctx->display, ctx->surface, ctx->surface, ctx->context)) {
            KeepGlDriverLoaded();
            ctx->what = Log::Join("EGL ", major, ".", minor, " offscreen, ", a.name);
            return ctx;
        }
        // Undoes this attempt and resets the handles, so the next one starts fresh and the
        // destructor does not destroy them twice.
        if (ctx->surface != EGL_NO_SURFACE) eglDestroySurface(ctx->display, ctx->surface);
        eglDestroyContext(ctx->display, ctx->context);
        ctx->surface = EGL_NO_SURFACE;
        ctx->context = EGL_NO_CONTEXT;
    }
    Log::Warning("offscreen GL: EGL gives no OpenGL 3.3 or ES 3 context (error 0x", std::hex, eglGetError(),
                 ")");
    return nullptr;
}

// Does something only in address sanitizer builds: it finds the loaded Mesa driver libraries by
// name and pins them, so their code stays mapped even after they are closed. RTLD_NOLOAD means
// nothing new gets loaded. It has to run after the driver is in, hence the call following
// eglMakeCurrent.
void KeepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos ||
                name.find("libGLX_mesa") != std::string::npos ||
                name.find("libEGL_mesa") != std::string::npos)
                static_cast<std::vector<std::string>*>(out)->push_back(name);
            // Zero continues the iteration; any other value would stop it at this library.
            return 0;
        },
        &drivers);
    // Opened again (outside the iteration, which holds the loader's lock) only to mark them.
    for (const auto& name : drivers)
        dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

} // namespace engine
