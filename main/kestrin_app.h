#pragma once

// The program: either the status-area application or, when the command line asks for one,
// a developer mode that runs and ends the process.
namespace KestrinApp {

int main(int argc, char** argv);

}  // namespace KestrinApp
