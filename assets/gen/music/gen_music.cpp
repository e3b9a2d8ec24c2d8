// gen_music DATA: composes the game's music, synthesises its instruments and
// writes the looping tracker module DATA/music.xm. Same bytes on every run.
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "composition.h"
#include "xm_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_music <data folder>\n");
    return 2;
  }
  try {
    const std::vector<std::uint8_t> tmp_vBytes = xm::Serialise(music::ComposeSong());
    const std::string tmp_sPath = std::string(argv[1]) + "/music.xm";
    std::ofstream tmp_oFile(tmp_sPath, std::ios::binary | std::ios::trunc);
    tmp_oFile.write(reinterpret_cast<const char*>(tmp_vBytes.data()), static_cast<std::streamsize>(tmp_vBytes.size()));
    tmp_oFile.close();
    if (!tmp_oFile) {
      std::fprintf(stderr, "gen_music: cannot write %s\n", tmp_sPath.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_music: %s\n", e.what());
    return 1;
  }
  return 0;
}
