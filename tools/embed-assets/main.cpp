// embed-assets --dir <front-end dist> --out <generated.cpp> --function <ns::name>
//
// Writes a C++ source holding every file of the folder Brotli-compressed and a
// function returning the shell's embedded file table.
#include <fstream>
#include <iostream>
#include <string>

#include "embed.hpp"

namespace {

int usage() {
  std::cerr << "usage: embed-assets --dir <folder> --out <file.cpp> --function <name>\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, out, function;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--dir")
      dir = argv[i + 1];
    else if (flag == "--out")
      out = argv[i + 1];
    else if (flag == "--function")
      function = argv[i + 1];
    else
      return usage();
  }
  if (dir.empty() || out.empty() || function.empty() || argc % 2 == 0) return usage();
  try {
    if (!std::filesystem::exists(std::filesystem::path(dir) / "index.html")) {
      std::cerr << "embed-assets: " << dir
                << " has no index.html: the front end is not built: run make build\n";
      return 1;
    }
    const std::string source = embed_assets::generate_source(embed_assets::collect(dir), function);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << source;
    if (!file.flush()) {
      std::cerr << "embed-assets: cannot write " << out << "\n";
      return 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "embed-assets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
