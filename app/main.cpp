/*
 * Installs the window loop first, then hands control to app::Main.
 */
#include "app/host/Host.h"
#include "app/host/WindowHost.h"

int main(int argc, char** argv) {
    app::SetWindowedRunner(app::RunInWindow);
    return app::Main(argc, argv);
}
