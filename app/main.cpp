// spotfake: the game's one executable.
//   spotfake [play]  [--data-dir DIR] [--scene NAME] [--screen WxH]   the game in a window
//   spotfake sim SCRIPT [options]                                     headless run of a script
//   spotfake shot OUT.png [options]                                   a rendered frame as PNG
//   spotfake validate                                                 checks every scene file
//   spotfake prefs [--data-dir DIR]                                   prints the store
#include "app/Commands.h"

int main(int argc, char** argv) { return spotfake::runCommandLine(argc, argv); }
