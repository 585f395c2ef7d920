# Precompiled headers: the standard, glm and fmt headers that nearly every unit
# includes, the runtime's World.h that nearly every unit includes too, and
# GoogleTest for the test programs. One header for the libraries and the
# benchmark, one for the test programs, each built once and reused.
if(NOT CELLBREAK_PCH)
  return()
endif()

# GCC 12 loses, in a unit built on a precompiled header, the diagnostic pragmas by
# which libstdc++ silences these warnings inside its own string code; they then
# fire falsely at ordinary string concatenations.
set(cellbreak_pch_options "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  set(cellbreak_pch_options -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
endif()

set(cellbreak_pch_headers
  <algorithm> <cmath> <coroutine> <cstdint> <functional> <map> <memory> <optional> <queue>
  <set> <string> <string_view> <unordered_map> <variant> <vector>
  <glm/glm.hpp> <glm/gtc/quaternion.hpp> <fmt/format.h>
  [["platform/runtime/World.h"]])

target_precompile_headers(platform_runtime PRIVATE ${cellbreak_pch_headers})
target_compile_options(platform_runtime PRIVATE ${cellbreak_pch_options})
foreach(target platform_engine platform_packages core combat prison_campaign second_campaign menus runner
               cellbreak_bench)
  if(TARGET ${target})
    target_precompile_headers(${target} REUSE_FROM platform_runtime)
    target_compile_options(${target} PRIVATE ${cellbreak_pch_options})
  endif()
endforeach()

set(cellbreak_pch_tests "")
foreach(target platform_tests core_tests prison_campaign_tests second_campaign_tests menus_tests combat_tests
               runner_tests)
  if(NOT TARGET ${target})
    continue()
  elseif(cellbreak_pch_tests STREQUAL "")
    target_precompile_headers(${target} PRIVATE ${cellbreak_pch_headers} <filesystem> <fstream> <gtest/gtest.h>)
    set(cellbreak_pch_tests ${target})
  else()
    target_precompile_headers(${target} REUSE_FROM ${cellbreak_pch_tests})
  endif()
  target_compile_options(${target} PRIVATE ${cellbreak_pch_options})
endforeach()

