# Each folder is one target, made from the sources in it; the arguments are what it may use.

function(oxar_folder_sources variable)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# Adds every subfolder that has a CMakeLists.txt.
function(oxar_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()

# A part of one of the two servers.
function(oxar_library name)
    oxar_folder_sources(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# A part of liboxarPlatform, which exports all that it defines.
function(oxar_platform_library name)
    oxar_folder_sources(sources)
    add_library(${name} OBJECT ${sources})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
    target_link_libraries(${name} PRIVATE oxar_headers ${ARGN})
    target_link_libraries(oxarPlatform PRIVATE ${name})
endfunction()

# A COM server, which exports only its entry points.
function(oxar_server name)
    oxar_folder_sources(sources)
    add_library(${name} SHARED ${sources})
    target_link_libraries(${name} PRIVATE ${ARGN})
    if(WIN32)
        set_target_properties(${name} PROPERTIES PREFIX "")
    else()
        target_link_options(${name} PRIVATE LINKER:--exclude-libs,ALL)
        # The libraries that the server stands on, in the order in which its loader opens them.
        add_custom_command(TARGET ${name} POST_BUILD
                           COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${name}> -DOBJDUMP=${CMAKE_OBJDUMP}
                                   -P ${PROJECT_SOURCE_DIR}/cmake/LoadOrder.cmake
                           VERBATIM)
    endif()
    # A sanitizer's runtime comes with the program, so its symbols stay open in a library.
    if(NOT WIN32 AND NOT OXAR_SANITIZE)
        target_link_options(${name} PRIVATE LINKER:-z,defs)
    endif()
endfunction()

# The test program of the source folder that this folder mirrors. With SHARDS n, CTest runs it as n tests that split
# its cases between them, so that a long program runs on several cores.
function(oxar_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" SHARDS "")
    oxar_folder_sources(sources)
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE test_main ${arg_UNPARSED_ARGUMENTS})
    add_dependencies(${name} oxarCarto oxarSuite)
    if(NOT arg_SHARDS)
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name} PROPERTIES TIMEOUT 900)
        return()
    endif()
    math(EXPR last "${arg_SHARDS} - 1")
    foreach(shard RANGE ${last})
        add_test(NAME ${name}.${shard} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${name}.${shard} PROPERTIES TIMEOUT 900
                             ENVIRONMENT "GTEST_TOTAL_SHARDS=${arg_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()
