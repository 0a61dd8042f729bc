# expect_refused.cmake - runs the configure-time checks of bravik_add_resources() on one program
# of tests/refused/ and passes when they fail with a message that matches MESSAGE.
cmake_policy(VERSION 3.25)
get_filename_component(script "${CMAKE_CURRENT_LIST_DIR}/../../cmake/BravikResources.cmake" ABSOLUTE)
execute_process(
    COMMAND "${CMAKE_COMMAND}" -DMODE=prepare -DPROGRAM=${PROGRAM} "-DFOLDER=${FOLDER}"
            "-DSHARED_FOLDER=${FOLDER}/shared" "-DGENERATED=${GENERATED}" -P "${script}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
string(REGEX REPLACE "[ \t\r\n]+" " " flat "${output}")
if(result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} was accepted:\n${output}")
endif()
if(NOT flat MATCHES "${MESSAGE}")
    message(FATAL_ERROR "${PROGRAM} was refused for another reason than \"${MESSAGE}\":\n${output}")
endif()
message(STATUS "${PROGRAM} refused: ${flat}")
