# zuvo_embed_assets(<target> DIR <folder> FUNCTION <qualified function name>)
#
# Compresses every file under <folder> into a generated C++ source added to
# <target>; the source defines <function>() returning shell::EmbeddedAssetTable,
# so <target> must link shell_core.
# The file list is globbed with CONFIGURE_DEPENDS, so adding or removing a file
# re-runs CMake, and every file is a dependency, so editing one regenerates.
function(zuvo_embed_assets target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "DIR;FUNCTION" "")
  if(NOT ARG_DIR OR NOT ARG_FUNCTION)
    message(FATAL_ERROR "zuvo_embed_assets(${target}): DIR and FUNCTION are required")
  endif()
  get_filename_component(dir "${ARG_DIR}" ABSOLUTE)
  if(NOT EXISTS "${dir}/index.html")
    message(FATAL_ERROR "zuvo_embed_assets: ${dir} has no index.html: "
                        "the front end is not built: run make build")
  endif()
  file(GLOB_RECURSE files CONFIGURE_DEPENDS LIST_DIRECTORIES false "${dir}/*")
  string(MAKE_C_IDENTIFIER "${ARG_FUNCTION}" stem)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_${stem}_assets.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND embed-assets --dir "${dir}" --out "${out}" --function "${ARG_FUNCTION}"
    DEPENDS embed-assets ${files}
    COMMENT "Embedding ${dir} as ${ARG_FUNCTION}()"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
