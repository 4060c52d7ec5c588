/*
 * Runs dad with the process's arguments, standard output and standard error.
 */
#include <iostream>

#include "dad/cli/Dad.h"

int main(int argc, char** argv) { return dad::RunDad(argc, argv, std::cout, std::cerr); }
