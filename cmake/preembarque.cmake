# Shared build settings: warnings, Qt's strict string habits, test registration.

# scripts/test --sanitize: every target with AddressSanitizer and UndefinedBehaviorSanitizer,
# any finding fatal. The vptr check stays off: with hidden visibility each binary has its own
# type information for the same class, which it would take for a wrong dynamic type.
option(PE_SANITIZE "Build with -fsanitize=address,undefined" OFF)
if(PE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# scripts/fuzz: a clang build whose libraries carry libFuzzer's coverage and the sanitizers;
# fuzz/ adds the harnesses.
option(PE_FUZZ "Build the libFuzzer harnesses in fuzz/ (clang)" OFF)
if(PE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr
                      -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

function(pe_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE
    QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_KEYWORDS QT_NO_FOREACH
    QT_USE_QSTRINGBUILDER)
endfunction()

# pe_include_root(OUT_VAR ROOT LINK PATH) : the directory ROOT of the build tree's include/
# holding one link, LINK -> PATH (a folder or a file of src/), so `#include "LINK..."` finds
# PATH and nothing else of src/ is reachable through it.
function(pe_include_root out root link path)
  set(dir ${PROJECT_BINARY_DIR}/include/${root})
  get_filename_component(parent ${dir}/${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${path} ${dir}/${link} SYMBOLIC)
  set(${out} ${dir} PARENT_SCOPE)
endfunction()

# pe_add_library(NAME SOURCES ... [PUBLIC ...] [PRIVATE ...]) : one static library per src/
# folder. Its include root shows only its own folder; the folders of the libraries it links
# PUBLIC (those its headers include) come with them, those it links PRIVATE stay its own.
function(pe_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  pe_include_root(root ${folder} ${folder} ${CMAKE_CURRENT_SOURCE_DIR})
  target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${root}>)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  pe_set_options(${name})
endfunction()

# pe_add_test(NAME SOURCES ... LIBS ... [TIMEOUT seconds]) : one Qt Test executable per unit.
function(pe_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(PE_SANITIZE)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  pe_set_options(${name})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()
