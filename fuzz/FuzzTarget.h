#pragma once
// What every fuzz target defines: one input, as libFuzzer hands it over. Built
// against libFuzzer (clang, `make fuzz`) it is driven by coverage; built with
// ReplayMain.cpp it replays the committed corpus in the ordinary test suite, so
// an input that once crashed stays a test.
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
