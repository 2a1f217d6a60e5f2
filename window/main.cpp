/*
 * Runs the window once the display check passes; otherwise exits with 1.
 */
#include "forms/application.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
    if (!forms::CheckDisplay(argc, argv)) {
        return 1;
    }
    forms::Application app(argc, argv);
    return forms::Run<FrmTest>();
}
