// thistledown-seedsave: writes the seed save file that ships with the game.

#include <cstring>
#include <iostream>

#include "game/state/BinaryFormatter.h"
#include "tools/save/SaveFileIo.h"

// A lone argument is the output path unless it is a help flag. Wrong usage exits with 2, a failed
// write with 1.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << "usage: thistledown-seedsave OUTFILE   write the fresh game record as a save file\n";
    return 0;
  }
  if (argc != 2) {
    std::cerr << "usage: thistledown-seedsave OUTFILE\n";
    return 2;
  }
  try {
    // The record is fully serialized first, and an existing OUTFILE is replaced only once the new
    // bytes are on disk.
    td::tools::WriteFileAtomically(argv[1], td::BinaryFormatter::Serialize(td::MakeFreshGameData()));
  } catch (const std::exception& e) {
    std::cerr << "thistledown-seedsave: " << argv[1] << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
