/*
 * Mounts nothing; every object only carries the reason, whatever arguments it is given.
 */
#include "support/small_file_system.h"

namespace kelmshore::test {

SmallFileSystem::SmallFileSystem(std::size_t, unsigned)
    : m_missing("a program cannot mount a file system of its own on Windows") {}

SmallFileSystem::~SmallFileSystem() = default;

}  // namespace kelmshore::test
