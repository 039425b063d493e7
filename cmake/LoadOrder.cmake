# Writes LIBRARY.libraries: the shared libraries that LIBRARY needs, directly or through others, by their names, each
# after every library that it needs itself. The module loader opens them in that order before LIBRARY (see
# src/platform/os/kernel/modules.cpp). Libraries in LIBRARY's own folder are left out: those are ours, and loaded by
# then. Run as cmake -DLIBRARY=FILE -DOBJDUMP=PROGRAM -P LoadOrder.cmake.

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ldd ${LIBRARY} OUTPUT_VARIABLE found COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET LIBRARY PARENT_PATH own_folder)
string(REGEX MATCHALL "[^\n]+" lines "${found}")
foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*([^ \t]+) => (/[^ ]+) \\(")
        cmake_path(GET CMAKE_MATCH_2 PARENT_PATH folder)
        if(NOT folder STREQUAL own_folder)
            set("path_of_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
        endif()
    endif()
endforeach()

function(needed_by file variable)
    execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "NEEDED +[^\n]+" entries "${headers}")
    list(TRANSFORM entries REPLACE "NEEDED +" "")
    set(${variable} ${entries} PARENT_SCOPE)
endfunction()

# Depth first, each library after those that it needs.
function(visit name)
    get_property(seen GLOBAL PROPERTY seen)
    if(name IN_LIST seen OR NOT DEFINED "path_of_${name}")
        return()
    endif()
    set_property(GLOBAL APPEND PROPERTY seen ${name})
    needed_by(${path_of_${name}} entries)
    foreach(entry IN LISTS entries)
        visit(${entry})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY order ${name})
endfunction()

needed_by(${LIBRARY} entries)
foreach(entry IN LISTS entries)
    visit(${entry})
endforeach()
get_property(order GLOBAL PROPERTY order)
list(JOIN order "\n" text)
file(WRITE ${LIBRARY}.libraries "${text}\n")
