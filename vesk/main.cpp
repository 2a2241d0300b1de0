/*
 * Hands the command line to runApplication() and returns its result as the exit code.
 */
#include "vesk/app/Application.h"

int main(int argc, char** argv)
{
    return vesk::runApplication(argc, argv);
}
