# Layering: app -> game -> kits -> engine. Each layer gets its own include root in the build tree that
# holds only that layer, so a header can only be reached through a target that links its layer: an
# upward include fails to compile instead of passing review by accident.

add_library(convoy_warnings INTERFACE)
target_compile_options(convoy_warnings INTERFACE -Wall -Wextra
    # GCC 12 reports std::string concatenation at -O2 as overlapping copies (a known false positive).
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
if(CONVOY_SANITIZE)
    # No vptr check: GCC 12 with address and vptr sanitizers together reports a false type mismatch
    # on a valid downcast in the HUD code (a known compiler fault); the other UB checks stay on.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize=vptr)
endif()
if(CONVOY_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "CONVOY_FUZZ needs clang (libFuzzer); use the fuzz preset")
    endif()
    # Coverage for libFuzzer in every library; only the fuzz programs link its main. Clang 14
    # cannot assemble the function-type check's prologue data beside that coverage, so it is off.
    add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
    add_link_options(-fno-sanitize=function)
endif()

set(CONVOY_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)
foreach(layer engine kits game app)
    file(MAKE_DIRECTORY ${CONVOY_INCLUDE_ROOTS}/${layer})
    if(NOT EXISTS ${CONVOY_INCLUDE_ROOTS}/${layer}/${layer})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${CONVOY_INCLUDE_ROOTS}/${layer}/${layer} SYMBOLIC)
    endif()
endforeach()

# convoy_library(NAME LAYER layer DIR dir [DEPS our-libs...] [LIBS third-party...])
# A static library of every source under DIR.
function(convoy_library name)
    cmake_parse_arguments(A "" "LAYER;DIR" "DEPS;LIBS;PRIVATE_LIBS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp ${A_DIR}/*.c ${A_DIR}/*.h)
    if(NOT srcs)
        message(WARNING "convoy_library(${name}): no sources under ${A_DIR} yet; skipped")
        return()
    endif()
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CONVOY_INCLUDE_ROOTS}/${A_LAYER})
    target_link_libraries(${name} PUBLIC ${A_DEPS} ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS} convoy_warnings)
    set_property(GLOBAL APPEND PROPERTY CONVOY_ALL_LIBRARIES ${name})
endfunction()

# Adds every immediate subfolder of the current source folder that has a CMakeLists.txt.
function(convoy_add_subdirs)
    file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT children)
    foreach(child ${children})
        if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()

# Our libraries go into a program whole, so that the self-registering component types in them are
# never dropped by the linker. The whole-archive copies come first on the link line; the ordinary
# copies that dependencies add later then have nothing left to contribute.
function(convoy_link_whole target)
    get_property(ours GLOBAL PROPERTY CONVOY_ALL_LIBRARIES)
    get_target_property(pending ${target} LINK_LIBRARIES)
    set(closure "")
    while(pending)
        list(POP_FRONT pending lib)
        if(lib IN_LIST ours AND NOT lib IN_LIST closure)
            list(APPEND closure ${lib})
            get_target_property(deps ${lib} INTERFACE_LINK_LIBRARIES)
            if(deps)
                list(APPEND pending ${deps})
            endif()
        endif()
    endwhile()
    set(files "")
    foreach(lib ${closure})
        list(APPEND files "$<TARGET_FILE:${lib}>")
    endforeach()
    if(files)
        target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
    endif()
endfunction()

# Links every library of the project into `target` (the game and the tools that load content).
function(convoy_link_everything target)
    get_property(libs GLOBAL PROPERTY CONVOY_ALL_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${libs})
    convoy_link_whole(${target})
endfunction()

# convoy_test(NAME DIR dir DEPS libs...): one GoogleTest program of every test source under DIR.
function(convoy_test name)
    cmake_parse_arguments(A "" "DIR" "DEPS" ${ARGN})
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${A_DIR}/*.cpp)
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest_main GTest::gmock convoy_test_support convoy_warnings)
    convoy_link_whole(${name})
    target_compile_definitions(${name} PRIVATE
        CONVOY_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        CONVOY_BINARY_DIR="${CMAKE_BINARY_DIR}")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()
