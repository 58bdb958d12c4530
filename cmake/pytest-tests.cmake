# Read by ctest (TEST_INCLUDE_FILES): lists the Python package's tests and the example
# programs' tests with pytest and adds each as a CTest test of its own, named by its id from
# the repository's root (python/tests/test_x.py::test_y[case]). Set by the including file: PYTHON, PACKAGE_DIR
# (python/, pytest's root), LIBRARY (the shared library the tests load), WORK_DIR.
set(ENV{AXI_LIBRARY} "${LIBRARY}")
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
# Two folders, each listed in a session of its own (each has a conftest.py imported as
# "conftest"): the package's tests and the example programs' own tests.
file(MAKE_DIRECTORY "${WORK_DIR}")
set(index 0)
foreach(folder IN ITEMS tests examples)
  execute_process(COMMAND "${PYTHON}" -m pytest -p no:cacheprovider --collect-only -q ${folder}
                  WORKING_DIRECTORY "${PACKAGE_DIR}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    # A listing that fails is a failing test, never a shorter run.
    add_test(python_collect_${folder} "${PYTHON}" -m pytest -p no:cacheprovider --collect-only
             -q ${folder})
    set_tests_properties(python_collect_${folder} PROPERTIES WORKING_DIRECTORY "${PACKAGE_DIR}"
                         ENVIRONMENT "AXI_LIBRARY=${LIBRARY}")
    continue()
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(id IN LISTS lines)
    if(NOT id MATCHES "^${folder}/[^ ]+::")
      continue()  # the summary line and blank lines
    endif()
    math(EXPR index "${index} + 1")
    set(name "python/${id}")
    # Each test in a temporary folder of its own, so tests running side by side never share one.
    add_test("${name}" "${PYTHON}" -m pytest -p no:cacheprovider -q
             "--basetemp=${WORK_DIR}/${index}" "${id}")
    set_tests_properties("${name}" PROPERTIES WORKING_DIRECTORY "${PACKAGE_DIR}" TIMEOUT 300
                         LABELS python SKIP_REGULAR_EXPRESSION "[0-9]+ skipped"
                         ENVIRONMENT "AXI_LIBRARY=${LIBRARY};PYTHONDONTWRITEBYTECODE=1")
  endforeach()
endforeach()
