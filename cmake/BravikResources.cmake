# BravikResources.cmake - compiles a program's resource file, the shared string table and its
# pictures into the program, generates the header of its resource ids, and puts its language
# satellites next to the programs.
#
# Every string, menu, menu item, dialog, dialog control and picture of a program's own resource
# file carries a name next to its number:
#
#     <string id="300" name="UnexpectedError">Unexpected error.</string>
#
# The name is UpperCamelCase and becomes the constant kUnexpectedError. A name is used once per
# program, except that a menu item or a dialog control may appear again with the same number.
# Satellites refer to entries by number; a name there is optional and must then be the own one.
#
# bravik_add_shared_resources([FOLDER <folder>]) must come first. It reads <folder>/shared.xml,
# the folder being resources/shared unless given: the strings that libraries own, which are part
# of every program. It makes
#   - the header "resources/shared_ids.h" (namespace bravik::resources::ids::shared), through the
#     interface library shared_resource_ids, for the libraries that load those strings;
#   - the static library shared_resources, whose header "resources/shared_resources.h" declares
#         const resources::ResourceData& sharedResources();
#     the shared table on its own, for the tests of those libraries.
# The shared table holds strings only. Its satellites are named shared.<id>.<abbreviation>.mui
# (shared.0407.DEU.mui): the language id in 4 lowercase hex digits and the abbreviated language
# name, so that it matches a program satellite of either tag.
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
# lacks a name or repeats one, or when a satellite holds an entry that the program does not have.
#
# bravik_install_program(<target> [USER_FACING] [HELP <file>...]) installs a program into
# ${CMAKE_INSTALL_LIBDIR}/bravik/ with its satellites, the pictures they name and its help pages;
# USER_FACING also links it from ${CMAKE_INSTALL_BINDIR}. Call it after the program's
# bravik_add_resources(). bravik_install_data(<file>... [DESTINATION <sub>])
# installs data files (schemes, pictures, icons) into ${CMAKE_INSTALL_DATADIR}/bravik/<sub>.
#
# The ids and the merged resource files are made at configure time: the resource files are
# configure dependencies, so editing one reconfigures. The embedded source is generated at build
# time by this same file run as a script (-P MODE=embed), so editing a picture regenerates it.
# Run as a script with MODE=prepare, it does the configure-time work of one program alone (inputs
# PROGRAM, FOLDER, SHARED_FOLDER, GENERATED), which the tests of the checks use.

if(CMAKE_SCRIPT_MODE_FILE)
    cmake_policy(VERSION 3.25)
endif()

set(_BRAVIK_ENTRY_KINDS string menu item dialog control picture)

# The text of a resource file without its comments.
function(_bravik_read_resource_file xml_file out_var)
    file(READ "${xml_file}" text)
    while(TRUE)
        string(FIND "${text}" "<!--" open)
        if(open EQUAL -1)
            break()
        endif()
        string(SUBSTRING "${text}" ${open} -1 rest)
        string(FIND "${rest}" "-->" close)
        if(close EQUAL -1)
            message(FATAL_ERROR "${xml_file}: unterminated comment")
        endif()
        string(SUBSTRING "${text}" 0 ${open} head)
        math(EXPR after "${close} + 3")
        string(SUBSTRING "${rest}" ${after} -1 tail)
        set(text "${head}${tail}")
    endwhile()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# The value of attribute <name> in a start tag, or "" when it has none.
function(_bravik_attribute tag name out_var)
    # if() evaluates both sides of OR and a failed MATCHES clears CMAKE_MATCH_1: one at a time.
    set(value "")
    if(tag MATCHES "[ \t\r\n]${name}[ \t\r\n]*=[ \t\r\n]*\"([^\"]*)\"")
        set(value "${CMAKE_MATCH_1}")
    elseif(tag MATCHES "[ \t\r\n]${name}[ \t\r\n]*=[ \t\r\n]*'([^']*)'")
        set(value "${CMAKE_MATCH_1}")
    endif()
    set(${out_var} "${value}" PARENT_SCOPE)
endfunction()

# The start tags of the elements <kinds> in a resource file, comments left out. A quoted
# attribute value may hold '>'.
function(_bravik_start_tags xml_file kinds out_var)
    _bravik_read_resource_file("${xml_file}" text)
    # A ';' (of a character reference such as the tab "&#9;" in a menu item's text) would split
    # the tags into list elements; ids, names and picture files hold none, so it can go.
    string(REPLACE ";" "" text "${text}")
    set(attribute "[ \t\r\n]+[A-Za-z_:][-A-Za-z0-9_:.]*[ \t\r\n]*=[ \t\r\n]*(\"[^\"]*\"|'[^']*')")
    string(REPLACE ";" "|" alternatives "${kinds}")
    string(REGEX MATCHALL "<(${alternatives})(${attribute})*[ \t\r\n]*/?>" tags "${text}")
    set(${out_var} "${tags}" PARENT_SCOPE)
endfunction()

# The picture files a resource file names, in order, without repeats. Picture file names are
# taken from file="..." of each <picture> element and must not hold XML references.
function(_bravik_resource_pictures xml_file out_var)
    _bravik_start_tags("${xml_file}" picture tags)
    set(files "")
    foreach(tag IN LISTS tags)
        _bravik_attribute("${tag}" file file)
        if(NOT file STREQUAL "")
            if(file MATCHES "[&;\\]")
                message(FATAL_ERROR "${xml_file}: picture file \"${file}\" must be a plain name")
            endif()
            list(APPEND files "${file}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(${out_var} "${files}" PARENT_SCOPE)
endfunction()

# The numbered entries of a resource file as "<kind>|<id>|<name>", the name empty when absent.
function(_bravik_resource_entries xml_file out_var)
    _bravik_start_tags("${xml_file}" "${_BRAVIK_ENTRY_KINDS}" tags)
    set(entries "")
    foreach(tag IN LISTS tags)
        string(REGEX MATCH "^<([a-z]+)" kind "${tag}")
        set(kind "${CMAKE_MATCH_1}")
        _bravik_attribute("${tag}" id id)
        _bravik_attribute("${tag}" name name)
        if(NOT id MATCHES "^[0-9]+$" OR id GREATER 65535)
            message(FATAL_ERROR "${xml_file}: <${kind}> has no id from 0 to 65535: ${tag}")
        endif()
        math(EXPR id "${id}")  # "040" and "40" are the same number
        if(NOT name STREQUAL "" AND NOT name MATCHES "^[A-Z][A-Za-z0-9]*$")
            message(FATAL_ERROR "${xml_file}: <${kind} id=\"${id}\">: the name \"${name}\" is "
                                "not UpperCamelCase")
        endif()
        list(APPEND entries "${kind}|${id}|${name}")
    endforeach()
    set(${out_var} "${entries}" PARENT_SCOPE)
endfunction()

# "string|300" -> <string id="300">.
function(_bravik_describe_entry entry out_var)
    string(REGEX REPLACE "^([a-z]+)\\|([0-9]+).*$" "<\\1 id=\"\\2\">" text "${entry}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Checks the own entries of a table (names present, each used once) and returns, in the caller's
# scope, <prefix>_<kind>_<id> = name and <prefix>_name_<name> = "<kind>|<id>" for each entry, and
# <prefix>_entries, the distinct entries in order.
macro(_bravik_index_entries xml_file entries prefix)
    set(${prefix}_entries "")
    foreach(_entry IN LISTS ${entries})
        string(REPLACE "|" ";" _fields "${_entry}")
        list(GET _fields 0 _kind)
        list(GET _fields 1 _id)
        list(LENGTH _fields _count)
        set(_name "")
        if(_count GREATER 2)
            list(GET _fields 2 _name)
        endif()
        if(_name STREQUAL "")
            message(FATAL_ERROR "${xml_file}: <${_kind} id=\"${_id}\"> has no name")
        endif()
        if(DEFINED ${prefix}_name_${_name})
            # A command in two menus, or a control in two dialogs, is one entry.
            if(NOT _kind MATCHES "^(item|control)$" OR
               NOT ${prefix}_name_${_name} STREQUAL "${_kind}|${_id}")
                _bravik_describe_entry("${${prefix}_name_${_name}}" _other)
                message(FATAL_ERROR "${xml_file}: the name \"${_name}\" of <${_kind} id=\"${_id}\"> "
                                    "is already the name of ${_other}")
            endif()
            continue()
        endif()
        if(DEFINED ${prefix}_${_kind}_${_id} AND _kind MATCHES "^(item|control)$")
            message(FATAL_ERROR "${xml_file}: <${_kind} id=\"${_id}\"> is named both "
                                "\"${${prefix}_${_kind}_${_id}}\" and \"${_name}\"")
        endif()
        set(${prefix}_${_kind}_${_id} "${_name}")
        set(${prefix}_name_${_name} "${_kind}|${_id}")
        list(APPEND ${prefix}_entries "${_kind}|${_id}|${_name}")
    endforeach()
endmacro()

# Each entry of a satellite must be one of the table's (<prefix> from _bravik_index_entries), with
# the same name when it gives one.
function(_bravik_check_satellite satellite prefix what)
    _bravik_resource_entries("${satellite}" entries)
    foreach(entry IN LISTS entries)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 0 kind)
        list(GET fields 1 id)
        list(LENGTH fields count)
        set(name "")
        if(count GREATER 2)
            list(GET fields 2 name)
        endif()
        if(NOT DEFINED ${prefix}_${kind}_${id})
            message(FATAL_ERROR "${satellite}: <${kind} id=\"${id}\"> is not in ${what}")
        endif()
        if(NOT name STREQUAL "" AND NOT name STREQUAL "${${prefix}_${kind}_${id}}")
            message(FATAL_ERROR "${satellite}: <${kind} id=\"${id}\"> is named "
                                "\"${${prefix}_${kind}_${id}}\" in ${what}, not \"${name}\"")
        endif()
    endforeach()
endfunction()

# The constants of a list of entries, for an ids header.
function(_bravik_id_constants entries out_var)
    set(kinds string menu item dialog control picture)
    set(titles "Strings" "Menus" "Menu commands" "Dialogs" "Dialog controls" "Pictures")
    set(text "")
    foreach(index RANGE 5)
        list(GET kinds ${index} kind)
        list(GET titles ${index} title)
        set(lines "")
        foreach(entry IN LISTS entries)
            if(entry MATCHES "^${kind}\\|([0-9]+)\\|(.*)$")
                string(APPEND lines "inline constexpr unsigned k${CMAKE_MATCH_2} = ${CMAKE_MATCH_1};\n")
            endif()
        endforeach()
        if(NOT lines STREQUAL "")
            string(APPEND text "\n// ${title}\n${lines}")
        endif()
    endforeach()
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(_bravik_write_if_different file content)
    file(WRITE "${file}.tmp" "${content}")
    file(COPY_FILE "${file}.tmp" "${file}" ONLY_IF_DIFFERENT)
    file(REMOVE "${file}.tmp")
endfunction()

# A resource file with the entries of another one added at its end: the body of <resources> in
# <addition> goes in before the last </resources> of <base>.
function(_bravik_merge_resource_files base addition output)
    file(READ "${base}" text)
    file(READ "${addition}" extra)
    string(FIND "${text}" "</resources>" close REVERSE)
    if(close EQUAL -1)
        message(FATAL_ERROR "${base}: no </resources>")
    endif()
    string(FIND "${extra}" "<resources>" open)
    string(FIND "${extra}" "</resources>" extra_close REVERSE)
    if(open EQUAL -1 OR extra_close EQUAL -1)
        message(FATAL_ERROR "${addition}: the root element must be a plain <resources>")
    endif()
    math(EXPR body_start "${open} + 11")
    math(EXPR body_length "${extra_close} - ${body_start}")
    string(SUBSTRING "${extra}" ${body_start} ${body_length} body)
    string(SUBSTRING "${text}" 0 ${close} head)
    string(SUBSTRING "${text}" ${close} -1 tail)
    get_filename_component(name "${addition}" NAME)
    _bravik_write_if_different("${output}" "${head}  <!-- from ${name} -->${body}${tail}")
endfunction()

# The shared table: checked, indexed as "shared" in the caller's scope.
macro(_bravik_read_shared shared_folder)
    if(NOT EXISTS "${shared_folder}/shared.xml")
        message(FATAL_ERROR "bravik_add_resources: ${shared_folder}/shared.xml not found")
    endif()
    _bravik_resource_entries("${shared_folder}/shared.xml" _shared_raw)
    foreach(_entry IN LISTS _shared_raw)
        if(NOT _entry MATCHES "^string\\|")
            message(FATAL_ERROR "${shared_folder}/shared.xml: the shared table holds strings only, "
                                "not ${_entry}")
        endif()
    endforeach()
    _bravik_index_entries("${shared_folder}/shared.xml" _shared_raw shared)
endmacro()

# The configure-time work for the shared table: checks it and its satellites, writes
# <generated>/resources/shared_ids.h.
function(_bravik_prepare_shared shared_folder generated)
    _bravik_read_shared("${shared_folder}")
    file(GLOB satellites "${shared_folder}/shared.*.mui")
    foreach(satellite IN LISTS satellites)
        get_filename_component(name "${satellite}" NAME)
        if(NOT name MATCHES "^shared\\.[0-9a-f][0-9a-f][0-9a-f][0-9a-f]\\.[A-Z][A-Z][A-Z]\\.mui$")
            message(FATAL_ERROR "${satellite}: a shared satellite is named "
                                "shared.<id in 4 lowercase hex digits>.<abbreviation>.mui")
        endif()
        _bravik_check_satellite("${satellite}" shared "the shared table")
    endforeach()
    _bravik_id_constants("${shared_entries}" constants)
    _bravik_write_if_different("${generated}/resources/shared_ids.h"
"// shared_ids.h - generated by bravik_add_shared_resources() from shared.xml: the numbers of the
// strings that every program holds.
#pragma once

namespace bravik::resources::ids::shared {
${constants}
}  // namespace bravik::resources::ids::shared
")
endfunction()

# The configure-time work for one program: checks its table against the shared one and its
# satellites against its table, writes <generated>/resources/<program>_ids.h, the merged resource
# file <generated>/resources/<program>.xml and the merged satellites in
# <generated>/satellites/. Sets <out_satellites> to the satellite names.
function(_bravik_prepare_program program folder shared_folder generated out_satellites)
    set(xml "${folder}/${program}.xml")
    if(NOT EXISTS "${xml}")
        message(FATAL_ERROR "bravik_add_resources: ${xml} not found")
    endif()
    _bravik_read_shared("${shared_folder}")
    _bravik_resource_entries("${xml}" raw)
    _bravik_index_entries("${xml}" raw own)
    foreach(entry IN LISTS shared_entries)
        string(REPLACE "|" ";" fields "${entry}")
        list(GET fields 1 id)
        list(GET fields 2 name)
        if(DEFINED own_string_${id})
            message(FATAL_ERROR "${xml}: string ${id} (\"${own_string_${id}}\") collides with the "
                                "shared string ${id} (\"${name}\") of ${shared_folder}/shared.xml")
        endif()
        if(DEFINED own_name_${name})
            _bravik_describe_entry("${own_name_${name}}" other)
            message(FATAL_ERROR "${xml}: the name \"${name}\" of ${other} is also the "
                                "name of the shared string ${id} in ${shared_folder}/shared.xml")
        endif()
    endforeach()

    string(REGEX REPLACE "[^A-Za-z0-9_]" "_" namespace "${program}")
    _bravik_id_constants("${own_entries}" constants)
    set(shared_names "")
    foreach(entry IN LISTS shared_entries)
        string(REGEX REPLACE "^[a-z]+\\|[0-9]+\\|" "" name "${entry}")
        string(APPEND shared_names "using shared::k${name};\n")
    endforeach()
    _bravik_write_if_different("${generated}/resources/${program}_ids.h"
"// ${program}_ids.h - generated by bravik_add_resources() from ${program}.xml: the numbers of
// ${program}'s resources, with the shared strings that it holds too.
#pragma once

#include \"resources/shared_ids.h\"

namespace bravik::resources::ids::${namespace} {

// Shared strings
${shared_names}${constants}
}  // namespace bravik::resources::ids::${namespace}
")
    _bravik_merge_resource_files("${xml}" "${shared_folder}/shared.xml"
                                 "${generated}/resources/${program}.xml")

    file(GLOB satellites "${folder}/${program}.*.mui")
    file(GLOB shared_satellites "${shared_folder}/shared.*.mui")
    set(names "")
    foreach(satellite IN LISTS satellites)
        get_filename_component(name "${satellite}" NAME)
        _bravik_check_satellite("${satellite}" own "${xml}")
        string(LENGTH "${program}" length)
        math(EXPR length "${length} + 1")
        string(SUBSTRING "${name}" ${length} -1 tag)
        string(REGEX REPLACE "\\.mui$" "" tag "${tag}")
        set(addition "")
        foreach(candidate IN LISTS shared_satellites)
            get_filename_component(candidate_name "${candidate}" NAME)
            if(candidate_name MATCHES "^shared\\.(${tag}\\.[A-Z]+|[0-9a-f]+\\.${tag})\\.mui$")
                set(addition "${candidate}")
            endif()
        endforeach()
        if(addition STREQUAL "")
            file(MAKE_DIRECTORY "${generated}/satellites")
            file(COPY_FILE "${satellite}" "${generated}/satellites/${name}" ONLY_IF_DIFFERENT)
        else()
            _bravik_merge_resource_files("${satellite}" "${addition}"
                                         "${generated}/satellites/${name}")
        endif()
        list(APPEND names "${name}")
    endforeach()
    # A language that the shared table speaks and the program does not: its shared strings would
    # show in English.
    foreach(candidate IN LISTS shared_satellites)
        get_filename_component(candidate_name "${candidate}" NAME)
        string(REGEX MATCH "^shared\\.([0-9a-f]+)\\.([A-Z]+)\\.mui$" matched "${candidate_name}")
        if(NOT "${program}.${CMAKE_MATCH_1}.mui" IN_LIST names AND
           NOT "${program}.${CMAKE_MATCH_2}.mui" IN_LIST names)
            message(WARNING "${program} has no satellite for the language of ${candidate_name}")
        endif()
    endforeach()
    set(${out_satellites} "${names}" PARENT_SCOPE)
endfunction()

# "bravik-notifyd" -> "bravikNotifyd".
function(_bravik_identifier name out_var)
    string(REGEX REPLACE "[^A-Za-z0-9]+" ";" parts "${name}")
    set(identifier "")
    foreach(part IN LISTS parts)
        if(part STREQUAL "")
            continue()
        endif()
        if(NOT identifier STREQUAL "")
            string(SUBSTRING "${part}" 0 1 first)
            string(SUBSTRING "${part}" 1 -1 others)
            string(TOUPPER "${first}" first)
            set(part "${first}${others}")
        endif()
        string(APPEND identifier "${part}")
    endforeach()
    set(${out_var} "${identifier}" PARENT_SCOPE)
endfunction()

# The bytes of a file as a C++ initializer list, 16 to a line, with a 0 after the last byte so
# that an empty file still makes a valid array. Sets <out_var> and <out_var>_SIZE.
function(_bravik_bytes file out_var)
    file(READ "${file}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REPEAT "[0-9a-f]" 32 line)
    string(REGEX REPLACE "(${line})" "\\1\n    " hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " hex "${hex}")
    string(REGEX REPLACE " \n" "\n" hex "${hex}")
    set(${out_var} "    ${hex}0x00" PARENT_SCOPE)
    set(${out_var}_SIZE ${size} PARENT_SCOPE)
endfunction()

# Writes the embedded source of a resource file; pictures are found in <folder>.
function(_bravik_embed program xml folder output depfile)
    _bravik_identifier("${program}" identifier)
    _bravik_resource_pictures("${xml}" pictures)

    _bravik_bytes("${xml}" xml_bytes)
    set(source "// Generated by bravik_add_resources() from ${xml}; do not edit.\n")
    string(APPEND source "#include \"resources/${program}_resources.h\"\n\nnamespace {\n\n")
    string(APPEND source "const unsigned char kXml[] = {\n${xml_bytes}\n};\n\n")
    set(entries "")
    string(REPLACE " " "\\ " dependencies "${xml}")
    set(index 0)
    foreach(picture IN LISTS pictures)
        if(IS_ABSOLUTE "${picture}")
            set(path "${picture}")
        else()
            set(path "${folder}/${picture}")
        endif()
        if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
            message(FATAL_ERROR "${xml}: picture file \"${picture}\" not found")
        endif()
        _bravik_bytes("${path}" bytes)
        string(APPEND source "const unsigned char kFile${index}[] = {\n${bytes}\n};\n\n")
        string(APPEND entries
               "    {\"${picture}\", std::span<const unsigned char>(kFile${index}, ${bytes_SIZE})},\n")
        string(REPLACE " " "\\ " escaped "${path}")
        string(APPEND dependencies " ${escaped}")
        math(EXPR index "${index} + 1")
    endforeach()
    if(index GREATER 0)
        string(APPEND source "const bravik::resources::EmbeddedFile kFiles[] = {\n${entries}};\n\n")
        set(files "kFiles")
    else()
        set(files "std::span<const bravik::resources::EmbeddedFile>()")
    endif()
    string(APPEND source
        "const bravik::resources::ResourceData kData{\n"
        "    std::string_view(reinterpret_cast<const char*>(kXml), ${xml_bytes_SIZE}), ${files}};\n\n"
        "}  // namespace\n\n"
        "namespace bravik::resources {\n\n"
        "const ResourceData& ${identifier}Resources() {\n"
        "    return kData;\n"
        "}\n\n"
        "}  // namespace bravik::resources\n")

    # Written through a temporary file so that an unchanged result does not rebuild anything.
    _bravik_write_if_different("${output}" "${source}")
    string(REPLACE " " "\\ " escaped_output "${output}")
    file(WRITE "${depfile}" "${escaped_output}: ${dependencies}\n")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    if(MODE STREQUAL "embed")
        _bravik_embed("${PROGRAM}" "${XML}" "${FOLDER}" "${OUTPUT}" "${DEPFILE}")
    elseif(MODE STREQUAL "prepare")
        _bravik_prepare_shared("${SHARED_FOLDER}" "${GENERATED}")
        _bravik_prepare_program("${PROGRAM}" "${FOLDER}" "${SHARED_FOLDER}" "${GENERATED}" names)
    else()
        message(FATAL_ERROR "BravikResources.cmake: MODE must be embed or prepare")
    endif()
    return()
endif()

include(GNUInstallDirs)

set(_BRAVIK_RESOURCES_SCRIPT "${CMAKE_CURRENT_LIST_FILE}")

# Where the programs land in the build, next to their satellites, as they are installed.
function(_bravik_runtime_folder out_var)
    if(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
        set(${out_var} "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}" PARENT_SCOPE)
    else()
        set(${out_var} "${CMAKE_BINARY_DIR}" PARENT_SCOPE)
    endif()
endfunction()

# The library target of a resource file compiled in, with its header.
function(_bravik_resource_library program xml folder)
    _bravik_identifier("${program}" identifier)
    set(generated "${CMAKE_BINARY_DIR}/generated")
    set(header "${generated}/resources/${program}_resources.h")
    set(source "${generated}/resources/${program}_resources.cpp")
    file(CONFIGURE OUTPUT "${header}" CONTENT
"// ${program}_resources.h - generated by bravik_add_resources(): the resources compiled into
// ${program}, for its ResourceModule.
#pragma once

#include \"common/resource_module.h\"

namespace bravik::resources {

const ResourceData& ${identifier}Resources();

}  // namespace bravik::resources
" @ONLY)

    add_custom_command(
        OUTPUT "${source}"
        COMMAND "${CMAKE_COMMAND}" -DMODE=embed -DPROGRAM=${program} "-DXML=${xml}"
                "-DFOLDER=${folder}" "-DOUTPUT=${source}" "-DDEPFILE=${source}.d"
                -P "${_BRAVIK_RESOURCES_SCRIPT}"
        DEPENDS "${xml}" "${_BRAVIK_RESOURCES_SCRIPT}"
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
    _bravik_prepare_shared("${folder}" "${generated}")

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
    _bravik_prepare_program("${program}" "${folder}" "${shared_folder}" "${generated}" names)
    _bravik_resource_library(${program} "${generated}/resources/${program}.xml" "${folder}")
    target_sources(${program}_resources PRIVATE "${generated}/resources/${program}_ids.h")

    # Satellites and the pictures they name go where the programs are, as they are installed.
    _bravik_runtime_folder(bin)
    set(copies "")
    set(installed "")
    foreach(name IN LISTS names)
        set(sources "${generated}/satellites/${name}")
        _bravik_resource_pictures("${folder}/${name}" pictures)
        foreach(picture IN LISTS pictures)
            if(NOT IS_ABSOLUTE "${picture}")
                list(APPEND sources "${folder}/${picture}")
            endif()
        endforeach()
        foreach(file IN LISTS sources)
            string(REPLACE "${generated}/satellites/" "" relative "${file}")
            string(REPLACE "${folder}/" "" relative "${relative}")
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
