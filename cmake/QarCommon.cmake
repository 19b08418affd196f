# Shared settings for every library, tool and test of the program.

set(QAR_WARNINGS -Wall -Wextra)
if(QAR_WERROR)
    list(APPEND QAR_WARNINGS -Werror)
endif()

# qar_add_library(NAME <target> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# The folder's parent is on the include path, so code includes "platform/base/X.h", "NOBJECT/FRoadway.h".
function(qar_add_library)
    cmake_parse_arguments(A "" "NAME" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${A_NAME} STATIC ${A_SOURCES})
    target_include_directories(${A_NAME} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_compile_options(${A_NAME} PRIVATE ${QAR_WARNINGS})
    target_link_libraries(${A_NAME} PUBLIC ${A_PUBLIC_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# qar_add_test(LABEL <label> [NAME <target>] [LOCK <resource>] SOURCES ... LIBS ...)
# One test executable per library, its tests carrying the library's label; NAME (default test_<label>)
# when one label has several executables. Each executable also runs whole, shuffled, as <target>.whole.
# LOCK names a resource the tests share with each other, so that ctest runs them one at a time.
function(qar_add_test)
    cmake_parse_arguments(A "" "LABEL;NAME;LOCK" "SOURCES;LIBS" ${ARGN})
    set(target test_${A_LABEL})
    if(A_NAME)
        set(target ${A_NAME})
    endif()
    add_executable(${target} ${A_SOURCES})
    target_compile_options(${target} PRIVATE ${QAR_WARNINGS})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE QAR_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data")
    set(lock)
    if(A_LOCK)
        set(lock RESOURCE_LOCK ${A_LOCK})
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS ${A_LABEL}
                   ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QAR_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data"
                   ${lock})
    # The whole program once more in one process, in a random order: a test must not lean on state
    # another left behind (or on its absence). Its own folder keeps its files apart from the single runs.
    set(whole ${CMAKE_CURRENT_BINARY_DIR}/${target}-whole)
    file(MAKE_DIRECTORY ${whole})
    add_test(NAME ${target}.whole COMMAND ${target} --gtest_shuffle WORKING_DIRECTORY ${whole})
    set_tests_properties(${target}.whole PROPERTIES LABELS "${A_LABEL};whole"
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QAR_TEST_DATA_DIR=${CMAKE_SOURCE_DIR}/tests/data" ${lock})
endfunction()
