/*
 * Passes the command line to runApplication and returns its result as the exit code.
 */
#include "platform/app/Application.h"

int main(int argc, char** argv) { return vr::runApplication(argc, argv); }
