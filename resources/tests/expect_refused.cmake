# expect_refused.cmake - runs the resource compiler's checks on one program of tests/refused/
# (COMPILER, PROGRAM, FOLDER, GENERATED) and passes when they fail with a message that matches
# MESSAGE.
cmake_policy(VERSION 3.25)
execute_process(
    COMMAND "${COMPILER}" shared "${FOLDER}/shared" "${GENERATED}"
    COMMAND_ERROR_IS_FATAL ANY)
execute_process(
    COMMAND "${COMPILER}" program ${PROGRAM} "${FOLDER}" "${FOLDER}/shared" "${GENERATED}"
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
