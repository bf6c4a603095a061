/*
 * Hands the command line to Main and returns its result as exit status.
 */
#include "app/App.h"

int main(int argc, char** argv) { return td::app::Main(argc, argv); }
