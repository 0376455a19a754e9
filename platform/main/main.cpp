// main() of every program built on the platform: the program itself provides WinMain.
#include "platform/program_main.h"

int main(int argc, char** argv) { return platform::RunProgramMain(argc, argv); }
