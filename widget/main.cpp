/*
 * Hands the command line to WidgetProgram::run() and returns its exit code.
 */
#include "widget/widget_program.h"

int main(int argc, char** argv) {
    return WidgetProgram::run(argc, argv);
}
