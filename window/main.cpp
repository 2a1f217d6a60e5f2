#include "forms/application.h"
#include "window/main_window.h"

int main(int argc, char* argv[]) {
    forms::Application app(argc, argv);
    return forms::Run<FrmTest>();
}
