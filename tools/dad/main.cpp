/*
 * The tool's entry point: it runs dad with the process's standard output and error streams and
 * returns dad's status.
 */
#include <iostream>

#include "dad/Dad.h"

int main(int argc, char** argv) {
  return dad::RunDad(argc, argv, std::cout, std::cerr);
}
