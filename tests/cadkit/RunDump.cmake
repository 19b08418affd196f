# Runs the DXF dump tool on a fixture and compares what it prints with the expected text.
execute_process(COMMAND ${TOOL} ${INPUT} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "qzdxfdump exited with ${rc}")
endif()
file(READ ${EXPECTED} expected)
if(NOT out STREQUAL expected)
    message(FATAL_ERROR "qzdxfdump printed:\n${out}\nexpected:\n${expected}")
endif()
