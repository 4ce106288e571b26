# Runs the compiler on WrongKindWrite.cpp once a case: case 0 must compile,
# each other case must fail with its own diagnostic (so that a failure for
# another reason, say a missing header, fails the test).
#   cmake -DCXX=compiler -DSOURCE_DIR=checkout -P CompileFails.cmake
set(source "${CMAKE_CURRENT_LIST_DIR}/WrongKindWrite.cpp")
# case number, then the texts the compiler's output must hold: the write's
# constraint, unmet, for the field's type
set(cases
  "1|RealWords|constraints not satisfied|F = stdfile::IntField"
  "2|IntWords|constraints not satisfied|F = stdfile::RealField"
  "3|IntWords|constraints not satisfied|F = stdfile::KeywordField"
  "4|KeywordValueWords|constraints not satisfied|F = stdfile::IntField"
  "5|TextWords|constraints not satisfied|F = stdfile::RealField"
  "6|IntWords|constraints not satisfied|F = stdfile::Field")

function(compile case result output)
  execute_process(
    COMMAND "${CXX}" -std=c++20 -fsyntax-only "-I${SOURCE_DIR}" "-DCASE=${case}" "${source}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${result} "${rc}" PARENT_SCOPE)
  set(${output} "${out}${err}" PARENT_SCOPE)
endfunction()

compile(0 rc text)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the right-kind writes do not compile:\n${text}")
endif()
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" entry "${entry}")
  list(POP_FRONT entry case)
  compile(${case} rc text)
  if(rc EQUAL 0)
    message(FATAL_ERROR "case ${case}: a wrong-kind write compiled")
  endif()
  foreach(expected IN LISTS entry)
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "case ${case}: failed without \"${expected}\":\n${text}")
    endif()
  endforeach()
endforeach()
message(STATUS "every wrong-kind write was refused")
