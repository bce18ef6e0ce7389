# Writes OUT: a C++ source that holds every file under ASSET_DIR as a raw string literal, and the
# function game::assets::installEmbedded() that adds them to the global asset catalogue. With
# -DBAKED=ON it also hands the readers the documents the build parsed ahead (installBakedJson()).
# Run as a script: cmake -DASSET_DIR=... -DOUT=... [-DBAKED=ON] -P embed_assets.cmake
file(GLOB_RECURSE files RELATIVE ${ASSET_DIR} ${ASSET_DIR}/*.json ${ASSET_DIR}/*.txt)
list(SORT files)
set(body "")
foreach(f ${files})
  file(READ ${ASSET_DIR}/${f} text)
  # A delimiter that cannot occur in the files' own text.
  # Built in: the catalogue views the program's own bytes instead of copying them.
  string(APPEND body "    catalog.addBuiltIn(\"${f}\", R\"wrestle_asset(${text})wrestle_asset\"sv);\n")
endforeach()
if(BAKED)
  string(APPEND body "    installBakedJson();\n")
endif()
set(content "// Generated from the game's asset folder at build time; do not edit.
#include <string>
#include <string_view>

#include \"engine/core/assets.h\"
#include \"game/assets/embedded.h\"

namespace game::assets {

void installEmbedded([[maybe_unused]] engine::AssetCatalog& catalog) {
    using namespace std::string_view_literals;
${body}}

}  // namespace game::assets
")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL content)
    return()
  endif()
endif()
file(WRITE ${OUT} "${content}")
