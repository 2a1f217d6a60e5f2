#include "forms/forms.h"
#include "window/frm_test.h"

int main(int argc, char* argv[]) {
    if (!forms::CheckDisplay(argc, argv)) {
        return 1;
    }
    forms::Application app(argc, argv);
    return forms::Run<FrmTest>();
}
