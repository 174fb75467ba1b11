#include "program.h"

int main() {
    measurements m;
    const int status = run_program(m);
    release(m);
    return status;
}
