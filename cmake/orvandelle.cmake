# Shared build rules. Every library globs its own folder, so adding a source
# file never needs an edit here.
set(ORV_WARNINGS -Wall -Wextra)

# A build for the sanitizer run of scripts/test: AddressSanitizer and
# UndefinedBehaviorSanitizer in every target, any finding ending the program.
# Optimised a little and with line tables only, to build and run quickly.
option(ORV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1 -g1)
  add_link_options(-fsanitize=address,undefined)
  # libjpeg keeps thread-local data. Loaded late, through Qt's image plugin, that
  # data is dynamic TLS, which this toolchain's LeakSanitizer can misread at
  # exit (its tracer crashes on a bogus range, depending on the program's
  # layout). Loaded at start, as every program here is linked, it is static TLS.
  add_link_options("LINKER:--push-state,--no-as-needed,-ljpeg,--pop-state")
endif()

# A build of the libFuzzer harnesses under fuzz/ (clang only): every library is
# instrumented for coverage and checked by AddressSanitizer and
# UndefinedBehaviorSanitizer; the harnesses add the fuzzer's own main.
option(ORV_FUZZ "Build the libFuzzer harnesses of fuzz/ instead of the program (clang)" OFF)
if(ORV_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -O1 -g)
  add_link_options(-fsanitize=address,undefined)
endif()

# orv_library(<name> <folder> DEPS <targets...>)
function(orv_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${folder}/*.cpp ${folder}/*.h)
  if(NOT srcs)
    # An empty library still gives later folders a target to link to.
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# One test program per folder under tests/ that holds *_test.cpp files.
# A test folder tests/<a>/<b> links orv_<a> (which brings in everything below it).
# Each test carries its top folder as a label (ctest -L), and the target
# orv_core_tests builds the test programs of the libraries without widgets,
# which the sanitizer run builds and runs.
function(orv_tests)
  add_custom_target(orv_core_tests)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
  set(dirs "")
  foreach(t ${tests})
    get_filename_component(d ${t} DIRECTORY)
    list(APPEND dirs ${d})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  foreach(d ${dirs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
    string(REPLACE "/" "_" exe "test_${rel}")
    string(REGEX MATCH "^[^/]+" top ${rel})
    file(GLOB srcs CONFIGURE_DEPENDS ${d}/*.cpp ${d}/*.h)
    add_executable(${exe} ${srcs})
    target_compile_options(${exe} PRIVATE ${ORV_WARNINGS})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    if(top MATCHES "^(controls|net|ui|app|e2e)$")
      set(testmain orv_testmain_widgets)
    else()
      set(testmain orv_testmain_core)
      add_dependencies(orv_core_tests ${exe})
    endif()
    target_link_libraries(${exe} PRIVATE orv_${top} orv_testsupport ${testmain} GTest::gtest GTest::gmock)
    # One value per property: the discovery script splits lists into separate
    # arguments. The fixtures folder is compiled into the test support.
    gtest_discover_tests(${exe}
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${top}
      DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()
