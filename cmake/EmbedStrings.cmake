# cmake -DIN=strings.tsv -DOUT=qar_strings.inc -P EmbedStrings.cmake
# Writes the table as a raw string literal for StringTable.cpp to include.
file(READ ${IN} content)
string(FIND "${content}" ")QARSTR\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${IN} holds the literal's delimiter")
endif()
file(WRITE ${OUT}.tmp "R\"QARSTR(${content})QARSTR\"\n")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
