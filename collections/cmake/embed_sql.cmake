# Writes OUTPUT: a C++ source holding every numbered migration of SQL_DIR as a
# byte array, in file-name order, so the binary carries its own schema. The
# table of TYPE (default Migration) is returned by FUNCTION (default
# embedded_migrations), declared in HEADER (default store/sqlite/migrations.hpp).
if(NOT FUNCTION)
  set(FUNCTION embedded_migrations)
endif()
if(NOT HEADER)
  set(HEADER store/sqlite/migrations.hpp)
endif()
if(NOT TYPE)
  set(TYPE Migration)
endif()
file(GLOB migrations "${SQL_DIR}/[0-9][0-9][0-9]_*.sql")
list(SORT migrations)
set(arrays "")
set(entries "")
set(index 0)
foreach(file ${migrations})
  get_filename_component(name ${file} NAME)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "constexpr unsigned char migration_${index}[] = {${bytes}0x00};\n")
  string(APPEND entries "    {\"${name}\", {reinterpret_cast<const char*>(migration_${index}), sizeof(migration_${index}) - 1}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp "// Generated from ${SQL_DIR} at build time; do not edit.
#include \"${HEADER}\"

namespace collections {
namespace {
${arrays}}  // namespace

std::span<const ${TYPE}> ${FUNCTION}() {
  static const ${TYPE} table[] = {
${entries}  };
  return table;
}

}  // namespace collections
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
