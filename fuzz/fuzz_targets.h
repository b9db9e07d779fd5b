// The fuzz targets' entry points. Each fuzz program calls one of them from
// LLVMFuzzerTestOneInput; the regression test feeds the kept inputs through
// the same functions. A broken expectation aborts, as a crash would.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kelmshore::fuzz {

int RecentListInput(const std::uint8_t* data, std::size_t size);
int RegFileInput(const std::uint8_t* data, std::size_t size);
int RecentEntryInput(const std::uint8_t* data, std::size_t size);
int VersionInput(const std::uint8_t* data, std::size_t size);
int CStringCodePageInput(const std::uint8_t* data, std::size_t size);
int DomRoundTripInput(const std::uint8_t* data, std::size_t size);
int LogLoadInput(const std::uint8_t* data, std::size_t size);
int MarkupDifferentialInput(const std::uint8_t* data, std::size_t size);

}  // namespace kelmshore::fuzz
