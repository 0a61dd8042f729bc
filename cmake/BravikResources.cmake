# BravikResources.cmake - compiles a program's resource file, the shared string table and its
# pictures into the program, generates the header of its resource ids, and puts its language
# satellites next to the programs.
#
# The work is done by bravik-resource-compiler (resources/compiler/, where the naming rules of the
# entries are written down); this file only calls it. The compiler is a host tool built with the
# project's compiler while configuring, into <build>/resource-compiler/, because configuring needs
# what it reads: the ids headers and the list of satellites and their pictures, which the
# install rules name.
#
# bravik_add_shared_resources([FOLDER <folder>]) must come first. It reads <folder>/shared.xml,
# the folder being resources/shared unless given: the strings that libraries own, which are part
# of every program. It makes
#   - the header "resources/shared_ids.h" (namespace bravik::resources::ids::shared), through the
#     interface library shared_resource_ids, for the libraries that load those strings;
#   - the static library shared_resources, whose header "resources/shared_resources.h" declares
#         const resources::ResourceData& sharedResources();
#     the shared table on its own, for the tests of those libraries.
# The shared table holds strings only. Its satellites carry both parts of the language tag
# (shared.0407.DEU.mui), so that each serves the program satellites of either tag.
#
# bravik_add_resources(<program> [FOLDER <folder>]) reads <folder>/<program>.xml, the folder being
# resources/<program> unless given, and makes:
#   - the static library <program>_resources, whose generated header
#     "resources/<program>_resources.h" declares
#         const resources::ResourceData& <identifier>Resources();
#     where <identifier> is the program name in lowerCamelCase ("bravikm" -> bravikmResources,
#     "bravik-notifyd" -> bravikNotifydResources); the own resources and the shared strings;
#   - the header "resources/<program>_ids.h" with the program's ids in the namespace
#     bravik::resources::ids::<program, '-' as '_'>, the shared ids included;
#   - copies of every satellite <folder>/<program>.*.mui, with the shared strings of its language
#     added, and of the pictures a satellite names, in the runtime output folder.
# Configuring fails when a shared string's number or name is also the program's, when an entry
# lacks a name or repeats a name or an id, or when a satellite holds an entry that the program
# does not have.
#
# bravik_install_program(<target> [USER_FACING] [HELP <file>...]) installs a program into
# ${CMAKE_INSTALL_LIBDIR}/bravik/ with its satellites, the pictures they name and its help pages;
# USER_FACING also links it from ${CMAKE_INSTALL_BINDIR}. Call it after the program's
# bravik_add_resources(). bravik_install_data(<file>... [DESTINATION <sub>])
# installs data files (schemes, pictures, icons) into ${CMAKE_INSTALL_DATADIR}/bravik/<sub>.
#
# The ids and the merged resource files are made at configure time: the resource files are
# configure dependencies, so editing one reconfigures. The embedded source is generated at build
# time, with the pictures as dependencies, so editing a picture regenerates it.

include(GNUInstallDirs)

get_filename_component(_BRAVIK_SOURCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(BRAVIK_RESOURCE_COMPILER "${CMAKE_BINARY_DIR}/resource-compiler/bravik-resource-compiler")

# Builds the resource compiler when it is missing or older than its sources.
function(_bravik_build_resource_compiler)
    set(folder "${_BRAVIK_SOURCE_ROOT}/resources/compiler")
    set(sources "${folder}/resource_compiler.cpp" "${folder}/main.cpp")
    set(inputs ${sources} "${folder}/resource_compiler.h")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inputs})
    set(stale FALSE)
    foreach(input IN LISTS inputs)
        if(NOT EXISTS "${BRAVIK_RESOURCE_COMPILER}" OR "${input}" IS_NEWER_THAN
                                                       "${BRAVIK_RESOURCE_COMPILER}")
            set(stale TRUE)
        endif()
    endforeach()
    if(NOT stale)
        return()
    endif()
    message(STATUS "Building the resource compiler")
    try_compile(built "${CMAKE_BINARY_DIR}/resource-compiler/build"
        SOURCES ${sources}
        CMAKE_FLAGS "-DINCLUDE_DIRECTORIES=${_BRAVIK_SOURCE_ROOT}"
        LINK_LIBRARIES pugixml::pugixml
        CXX_STANDARD 20
        CXX_STANDARD_REQUIRED ON
        CXX_EXTENSIONS OFF
        OUTPUT_VARIABLE log
        COPY_FILE "${BRAVIK_RESOURCE_COMPILER}"
        COPY_FILE_ERROR copy_error)
    if(NOT built OR copy_error)
        message(FATAL_ERROR "The resource compiler does not build:\n${log}${copy_error}")
    endif()
endfunction()
_bravik_build_resource_compiler()

# Runs the resource compiler while configuring: its errors fail configuring, its warnings are
# shown. Sets <out_var> to what it prints.
function(_bravik_compile_resources out_var)
    execute_process(COMMAND "${BRAVIK_RESOURCE_COMPILER}" ${ARGN}
                    RESULT_VARIABLE result
                    OUTPUT_VARIABLE output
                    ERROR_VARIABLE errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${errors}")
    elseif(NOT errors STREQUAL "")
        message(WARNING "${errors}")
    endif()
    set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

# Where the programs land in the build, next to their satellites, as they are installed.
function(_bravik_runtime_folder out_var)
    if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
        set(${out_var} "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}" PARENT_SCOPE)
    else()
        set(${out_var} "${CMAKE_BINARY_DIR}" PARENT_SCOPE)
    endif()
endfunction()

# The library target of a resource file compiled in; the compiler has written its header.
function(_bravik_resource_library program xml folder)
    set(generated "${CMAKE_BINARY_DIR}/generated")
    set(header "${generated}/resources/${program}_resources.h")
    set(source "${generated}/resources/${program}_resources.cpp")

    add_custom_command(
        OUTPUT "${source}"
        COMMAND "${BRAVIK_RESOURCE_COMPILER}" embed ${program} "${xml}" "${folder}" "${source}"
                "${source}.d"
        DEPENDS "${xml}" "${BRAVIK_RESOURCE_COMPILER}"
        DEPFILE "${source}.d"
        COMMENT "Embedding the resources of ${program}"
        VERBATIM)

    add_library(${program}_resources STATIC "${source}" "${header}")
    target_include_directories(${program}_resources PUBLIC "${generated}")
    target_link_libraries(${program}_resources PUBLIC bravik_common shared_resource_ids)
endfunction()

function(bravik_add_shared_resources)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "FOLDER" "")
    if(arg_FOLDER)
        set(folder "${arg_FOLDER}")
    else()
        set(folder "${PROJECT_SOURCE_DIR}/resources/shared")
    endif()
    set_property(GLOBAL PROPERTY BRAVIK_SHARED_RESOURCES "${folder}")
    set(generated "${CMAKE_BINARY_DIR}/generated")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${folder}/shared.xml")
    file(GLOB satellites CONFIGURE_DEPENDS "${folder}/shared.*.mui")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${satellites})
    _bravik_compile_resources(unused shared "${folder}" "${generated}")

    add_library(shared_resource_ids INTERFACE "${generated}/resources/shared_ids.h")
    target_include_directories(shared_resource_ids INTERFACE "${generated}")
    _bravik_resource_library(shared "${folder}/shared.xml" "${folder}")
endfunction()

function(bravik_add_resources program)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "")
    if(arg_FOLDER)
        set(folder "${arg_FOLDER}")
    else()
        set(folder "${PROJECT_SOURCE_DIR}/resources/${program}")
    endif()
    get_property(shared_folder GLOBAL PROPERTY BRAVIK_SHARED_RESOURCES)
    if(NOT shared_folder)
        message(FATAL_ERROR "bravik_add_resources: call bravik_add_shared_resources() first")
    endif()
    set(generated "${CMAKE_BINARY_DIR}/generated")
    # Editing a resource file or a satellite reconfigures: the ids and the merges are made here.
    file(GLOB satellites CONFIGURE_DEPENDS "${folder}/${program}.*.mui")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${folder}/${program}.xml"
                 ${satellites})
    _bravik_compile_resources(listing program ${program} "${folder}" "${shared_folder}"
                              "${generated}")
    _bravik_resource_library(${program} "${generated}/resources/${program}.xml" "${folder}")
    target_sources(${program}_resources PRIVATE "${generated}/resources/${program}_ids.h")

    # Satellites and the pictures they name go where the programs are, as they are installed.
    _bravik_runtime_folder(bin)
    set(copies "")
    set(installed "")
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^satellite (.+)$")
            set(relative "${CMAKE_MATCH_1}")
            set(file "${generated}/satellites/${relative}")
        elseif(line MATCHES "^picture (.+)$")
            set(relative "${CMAKE_MATCH_1}")
            set(file "${folder}/${relative}")
        else()
            continue()
        endif()
        if("${bin}/${relative}" IN_LIST copies)
            continue()
        endif()
        add_custom_command(
            OUTPUT "${bin}/${relative}"
            COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${file}" "${bin}/${relative}"
            DEPENDS "${file}"
            COMMENT "Copying ${relative} next to the programs"
            VERBATIM)
        list(APPEND copies "${bin}/${relative}")
        list(APPEND installed "${relative}")
    endforeach()
    add_custom_target(${program}_satellites ALL DEPENDS ${copies})
    add_dependencies(${program}_resources ${program}_satellites)
    # For bravik_install_program(): the files to install next to the program, relative to bin.
    set_property(GLOBAL PROPERTY BRAVIK_SATELLITES_${program} "${installed}")
endfunction()

# The folder that holds a program, its satellites and its help pages once installed.
set(BRAVIK_INSTALL_PROGRAM_DIR "${CMAKE_INSTALL_LIBDIR}/bravik")
set(BRAVIK_INSTALL_DATA_DIR "${CMAKE_INSTALL_DATADIR}/bravik")

function(bravik_install_program target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "USER_FACING" "" "HELP")
    install(TARGETS ${target} RUNTIME DESTINATION "${BRAVIK_INSTALL_PROGRAM_DIR}")
    if(arg_HELP)
        install(FILES ${arg_HELP} DESTINATION "${BRAVIK_INSTALL_PROGRAM_DIR}")
    endif()
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
        set(name ${target})
    endif()
    # A program finds its satellites next to its real path, so the satellites go with it.
    get_property(satellites GLOBAL PROPERTY BRAVIK_SATELLITES_${name})
    _bravik_runtime_folder(bin)
    foreach(file IN LISTS satellites)
        get_filename_component(subfolder "${file}" DIRECTORY)
        install(FILES "${bin}/${file}" DESTINATION "${BRAVIK_INSTALL_PROGRAM_DIR}/${subfolder}")
    endforeach()
    if(arg_USER_FACING)
        # A relative link, so that the installed tree can be moved (and DESTDIR works); an
        # absolute one when a folder was given as an absolute path.
        if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
            set(target_path "${CMAKE_INSTALL_FULL_LIBDIR}/bravik/${name}")
        else()
            file(RELATIVE_PATH target_path "/${CMAKE_INSTALL_BINDIR}"
                 "/${BRAVIK_INSTALL_PROGRAM_DIR}/${name}")
        endif()
        install(CODE "
            set(bindir \"${CMAKE_INSTALL_BINDIR}\")
            if(NOT IS_ABSOLUTE \"\${bindir}\")
                set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
            endif()
            set(link \"\$ENV{DESTDIR}\${bindir}/${name}\")
            message(STATUS \"Installing: \${link} -> ${target_path}\")
            file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${bindir}\")
            file(CREATE_LINK \"${target_path}\" \"\${link}\" SYMBOLIC)
        ")
    endif()
endfunction()

function(bravik_install_data)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "DESTINATION" "")
    install(FILES ${arg_UNPARSED_ARGUMENTS}
            DESTINATION "${BRAVIK_INSTALL_DATA_DIR}/${arg_DESTINATION}")
endfunction()
