/*
 * Passes the command line to runCommandLine, whose return value becomes the exit status.
 */
#include "LevelCheck.h"

int main(int argc, char** argv) { return levelcheck::runCommandLine(argc, argv); }
