#include "forms/forms.h"
#include "window/frm_test.h"

int main(int argc, char* argv[]) {
    forms::Application app(argc, argv);
    return forms::Run<FrmTest>();
}
