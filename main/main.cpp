/*
 * Hands the command line to KestrinApp::main and returns its status.
 */
#include "main/kestrin_app.h"

int main(int argc, char** argv) {
    return KestrinApp::main(argc, argv);
}
