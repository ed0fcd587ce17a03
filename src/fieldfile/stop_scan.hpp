// Finding stop bytes 64 at a time: one bit per byte of a 64-byte window, set where the byte is
// in a class set. The portable way is the reference; SSE2, AVX2 and AVX-512 ways do the same with
// vector compares, the widest one the processor has being chosen when the program runs.
#pragma once

#include <cstdint>
#include <vector>

#include "fieldfile/byte_classes.hpp"
#include "processor.hpp"

namespace lexideck::fieldfile {

using ScanPath = processor::VectorUnit;

constexpr std::size_t kWindowSize = 64;

// The widest way this processor runs.
ScanPath widest_scan_path();
// `path` where this processor runs it, else the widest way it does run: what the scans take.
ScanPath runnable_scan_path(ScanPath path);
// Every way this processor runs, the portable one first (the tests and the fuzzer try each).
std::vector<ScanPath> runnable_scan_paths();
const char* scan_path_name(ScanPath path);

// The mask of the stop bytes of one kind of field in the 64 bytes at `window`.
using MaskFunction = std::uint64_t (*)(const unsigned char* window);

struct StopMasks {
  MaskFunction unquoted;        // kUnquotedStops
  MaskFunction quoted;          // kQuotedStops
  MaskFunction between_quotes;  // kBetweenQuotesStops
};

const StopMasks& stop_masks(ScanPath path);

}  // namespace lexideck::fieldfile
