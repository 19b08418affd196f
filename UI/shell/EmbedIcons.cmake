# Writes the icons of resources/icons into one C++ include, by file name.
# Arguments: -DROOT=<icons folder> -DOUT=<include file>
set(out "// Generated from resources/icons; do not edit.\n#include <string_view>\n")
string(APPEND out "struct QarIcon { std::string_view name; std::string_view text; };\n")
string(APPEND out "static const QarIcon kQarIcons[] = {\n")
file(GLOB icons RELATIVE ${ROOT} ${ROOT}/*.svg)
list(SORT icons)
foreach(icon IN LISTS icons)
    file(READ ${ROOT}/${icon} content)
    string(APPEND out "    {\"${icon}\", R\"qar_icon(${content})qar_icon\"},\n")
endforeach()
string(APPEND out "    {\"\", \"\"}};\n")
file(WRITE ${OUT}.tmp "${out}")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUT}.tmp ${OUT})
