# Runs the scenario runner on the selftest folder and on its failing files alone, and checks that
# each failure is reported with a non-zero exit, the file, the line and what was seen.

function(expect_output output pattern)
  string(REGEX MATCH "${pattern}" found "${output}")
  if(NOT found)
    message(FATAL_ERROR "expected output matching\n  ${pattern}\ngot:\n${output}")
  endif()
endfunction()

function(run_runner result_var output_var)
  execute_process(COMMAND ${RUNNER} ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 100)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
  message(STATUS "runner ${ARGN}:\n${output}${errors}")
endfunction()

# A temporary folder of this run's own, to see that no scenario leaves its folder behind, not even
# one the watchdog ends.
string(RANDOM LENGTH 8 scratch_name)
set(scratch "${SCRATCH}/selftest-${scratch_name}")
file(REMOVE_RECURSE "${scratch}")
file(MAKE_DIRECTORY "${scratch}")
set(ENV{TMPDIR} "${scratch}")

# The folder: one line per scenario, then the counts.
run_runner(result output ${SELFTEST})
if(result EQUAL 0)
  message(FATAL_ERROR "the runner passed a folder with failing scenarios")
endif()
expect_output("${output}" "PASS passes\\.scn\n")
expect_output("${output}"
  "FAIL wrong_expectation\\.scn: [^\n]*wrong_expectation\\.scn:[0-9]+: expect cmdAttach text \"Refresh HDD\": seen \"Refresh PS2\"\n")
expect_output("${output}"
  "FAIL unanswered_dialog\\.scn: [^\n]*unanswered_dialog\\.scn:[0-9]+: [^\n]*a Yes/No box opened that no answer was queued for")
expect_output("${output}"
  "FAIL hung_step\\.scn: [^\n]*hung_step\\.scn:[0-9]+: click cmdAttach: the step did not end within 2 s\n")
expect_output("${output}" "1 passed, 3 failed\n$")

# One file alone: the same line and a count of its own.
run_runner(result output ${SELFTEST}/wrong_expectation.scn)
if(result EQUAL 0)
  message(FATAL_ERROR "the runner passed wrong_expectation.scn")
endif()
expect_output("${output}" "^FAIL wrong_expectation\\.scn: [^\n]*wrong_expectation\\.scn:[0-9]+: ")
expect_output("${output}" "0 passed, 1 failed\n$")

run_runner(result output ${SELFTEST}/passes.scn)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the runner failed passes.scn")
endif()
expect_output("${output}" "^PASS passes\\.scn\n1 passed, 0 failed\n$")

# Qt's stand-in runtime folder (no XDG_RUNTIME_DIR here) is Qt's own; anything else was left.
file(GLOB left RELATIVE "${scratch}" "${scratch}/*")
list(REMOVE_ITEM left runtime-root)
file(REMOVE_RECURSE "${scratch}")
if(left)
  message(FATAL_ERROR "the runner left these in the temporary folder: ${left}")
endif()
