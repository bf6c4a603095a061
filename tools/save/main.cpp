// thistledown-save: shows a save file as JSON, or writes one from JSON.

#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

#include "game/state/BinaryFormatter.h"
#include "game/state/GameDataJson.h"
#include "tools/save/SaveFileIo.h"

namespace {

constexpr const char* kUsage =
    "usage: thistledown-save show FILE           print the save file's record as JSON\n"
    "       thistledown-save write FILE < JSON   write the record given on standard input to FILE\n"
    "       thistledown-save --help\n";

// Returns the exit code 1, so a caller can report and leave in one statement.
int Fail(const std::string& file, const std::string& fault) {
  std::cerr << "thistledown-save: " << file << ": " << fault << "\n";
  return 1;
}

// The whole record is decoded before anything is printed, so a damaged file puts no partial JSON
// on standard output.
int Show(const std::string& file) {
  td::GameData data;
  try {
    data = td::BinaryFormatter::Deserialize(td::tools::ReadWholeFile(file));
  } catch (const td::SaveFormatError& e) {
    // Handled ahead of the general case to tell bad contents from the read errors that
    // ReadWholeFile throws.
    return Fail(file, std::string("damaged save file: ") + e.what());
  } catch (const std::exception& e) {
    return Fail(file, e.what());
  }
  std::cout << td::GameDataToJson(data).dump(2) << "\n";
  // Flushing here turns a failed write, such as to a full disk, into exit code 1.
  return std::cout.flush() ? 0 : 1;
}

// Input is read, parsed and converted before the file is touched, so bad or empty input leaves an
// existing save as it was.
int Write(const std::string& file) {
  const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  td::GameData data;
  try {
    data = td::GameDataFromJson(nlohmann::ordered_json::parse(text));
  } catch (const nlohmann::json::parse_error& e) {
    return Fail(file, std::string("standard input is not valid JSON: ") + e.what());
  } catch (const td::GameDataJsonError& e) {
    return Fail(file, std::string("standard input is not a game record: ") + e.what());
  }
  try {
    // Serialize runs before the call opens its temporary file.
    td::tools::WriteFileAtomically(file, td::BinaryFormatter::Serialize(data));
  } catch (const std::exception& e) {
    return Fail(file, e.what());
  }
  return 0;
}

}  // namespace

// Exit codes are 0 for success, 1 for a failed operation and 2 for wrong arguments.
int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "show") == 0) return Show(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "write") == 0) return Write(argv[2]);
  std::cerr << kUsage;
  return 2;
}
