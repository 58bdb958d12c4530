# Installs the build into a fresh prefix and uses it as a new user would: checks the files a
# C/C++ developer needs are there (the library with its SONAME, relocatable run paths, the
# header, axi.pc, the CMake package, the simulated driver, the tool and its man page), then
# builds an example out of tree against the prefix, once through find_package(axi) and once
# through pkg-config, and runs both. Usage:
#   cmake -DBUILD_DIR=... -DWORK_DIR=... -DEXAMPLE=... -DVERSION=... -DMAJOR=...
#         -DC_COMPILER=... -DGENERATOR=... -P check-install.cmake
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
# Nothing may come from the build tree at run time.
unset(ENV{LD_LIBRARY_PATH})

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

foreach(file lib/libaxi.so.${VERSION} lib/libaxi.so.${MAJOR} lib/libaxi.so include/axi/axi.h
             lib/pkgconfig/axi.pc lib/cmake/axi/axiConfig.cmake
             lib/cmake/axi/axiConfigVersion.cmake lib/cmake/axi/axiTargets.cmake
             lib/libvxdaapi64.so lib/libVXMEM64.so include/vxsim.h include/vxdaapi.h bin/axi
             share/man/man1/axi.1)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

run("readelf" readelf -d ${prefix}/lib/libaxi.so.${VERSION})
if(NOT run_output MATCHES "\\(SONAME\\)[^\n]*\\[libaxi\\.so\\.${MAJOR}\\]")
  message(FATAL_ERROR "libaxi.so.${VERSION} lacks the SONAME libaxi.so.${MAJOR}:\n${run_output}")
endif()
# Run paths are relative to the file ($ORIGIN), never the build folder.
foreach(file lib/libaxi.so.${VERSION} lib/libvxdaapi64.so lib/libVXMEM64.so bin/axi)
  run("readelf" readelf -d ${prefix}/${file})
  string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*" paths "${run_output}")
  foreach(path IN LISTS paths)
    if(NOT path MATCHES "\\[\\$ORIGIN[^]:]*\\]$")
      message(FATAL_ERROR "${file} has a run path other than $ORIGIN: ${path}")
    endif()
  endforeach()
endforeach()

# find_package(axi) with the version file.
set(consumer ${WORK_DIR}/cmake-consumer)
file(MAKE_DIRECTORY ${consumer})
file(WRITE ${consumer}/CMakeLists.txt "cmake_minimum_required(VERSION 3.16)
project(consumer C)
find_package(axi ${MAJOR} REQUIRED)
add_executable(example \"${EXAMPLE}\")
target_link_libraries(example PRIVATE axi::axi)
")
run("configuring the find_package consumer" ${CMAKE_COMMAND} -S ${consumer} -B ${consumer}/build
    -G ${GENERATOR} -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
run("building the find_package consumer" ${CMAKE_COMMAND} --build ${consumer}/build)
run("the find_package consumer" ${consumer}/build/example)
message(STATUS "find_package(axi):\n${run_output}")

# pkg-config.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run("pkg-config" pkg-config --cflags --libs axi)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run("building the pkg-config consumer" ${C_COMPILER} ${EXAMPLE} ${flags}
    -Wl,-rpath,${prefix}/lib -o ${WORK_DIR}/pkg-config-example)
run("the pkg-config consumer" ${WORK_DIR}/pkg-config-example)
message(STATUS "pkg-config:\n${run_output}")

# A C test that scripts the simulated board through vxsim.h, run through LD_LIBRARY_PATH
# instead of a run path.
file(WRITE ${WORK_DIR}/scripted.c "#include <stdio.h>
#include \"axi/axi.h\"
#include \"vxsim.h\"
int main(void) {
  int task = 0;
  int channels = 0;
  double volts = 0.0;
  if (vxSimLoadConfig(\"{ \\\"boards\\\": [ { \\\"name\\\": \\\"T\\\", \\\"subsystems\\\": [ { \\\"type\\\": 0, \\\"element\\\": 0, \\\"channels\\\": 1 } ] } ] }\") != 0) return 1;
  if (vxSimSetInput(\"T\", 0, 0, 0, 1.5) != 0) return 2;
  if (AxiCreateTask(&task, \"T\", AXI_SS_ANALOG_INPUT, 0, AXI_INPUT_SINGLE_ENDED) != 0) return 3;
  if (AxiSelectChannels(&channels, &task, \"0\", 1, -10.0, 10.0) != 0) return 4;
  if (AxiReadDblDataPt(&volts, &task, 1.0) != 0) return 5;
  printf(\"%.3f\\n\", volts);
  AxiCloseTask(&task);
  return volts > 1.49 && volts < 1.51 ? 0 : 6;
}
")
run("building the scripted C test" ${C_COMPILER} ${WORK_DIR}/scripted.c ${flags} -lvxdaapi64
    -o ${WORK_DIR}/scripted)
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
run("the scripted C test" ${WORK_DIR}/scripted)
unset(ENV{LD_LIBRARY_PATH})
message(STATUS "scripted C test:\n${run_output}")

# A moved tree still works: the tool finds the library and the driver beside itself.
file(RENAME ${prefix} ${WORK_DIR}/moved)
run("the tool of a moved tree" ${WORK_DIR}/moved/bin/axi --help)
file(REMOVE_RECURSE ${WORK_DIR})
