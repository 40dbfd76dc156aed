# Scripts injected into pages are kept as readable .js files and compiled in
# as string constants.
#
#   zuvo_embed_script(<target> <file.js> <namespace> <function>)
#
# adds to <target> a generated source defining
#   std::string_view <namespace>::<function>();
# that returns the file's text. The file is re-read whenever it changes.
set(ZUVO_EMBED_SCRIPT_TOOL ${CMAKE_CURRENT_LIST_FILE})

function(zuvo_embed_script target file namespace function)
  get_filename_component(name ${file} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_${name}_${function}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${out} -DNAMESPACE=${namespace}
            -DFUNCTION=${function} -P ${ZUVO_EMBED_SCRIPT_TOOL}
    DEPENDS ${file} ${ZUVO_EMBED_SCRIPT_TOOL}
    COMMENT "Embedding ${name}.js"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# Script mode: write the generated source.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED INPUT)
  file(READ ${INPUT} text)
  string(FIND "${text}" ")zuvo_js\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} contains the raw-string delimiter")
  endif()
  file(WRITE ${OUTPUT}
       "// Generated from ${INPUT}; edit that file instead.\n"
       "#include <string_view>\n"
       "namespace ${NAMESPACE} {\n"
       "std::string_view ${FUNCTION}() {\n"
       "  static constexpr char text[] = R\"zuvo_js(${text})zuvo_js\";\n"
       "  return {text, sizeof(text) - 1};\n"
       "}\n"
       "}  // namespace ${NAMESPACE}\n")
endif()
