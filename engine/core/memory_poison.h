// Marks memory that a resource holds for later as off limits in the sanitized build, so that a
// piece used after it was given back is still reported there; a no-op in other builds.
#pragma once

#include "engine/core/sanitized_build.h"

#if defined(DRAL_ADDRESS_SANITIZED)
#include <sanitizer/asan_interface.h>
#define DRAL_POISON(data, size) ASAN_POISON_MEMORY_REGION(data, size)
#define DRAL_UNPOISON(data, size) ASAN_UNPOISON_MEMORY_REGION(data, size)
#else
#define DRAL_POISON(data, size) ((void)(data), (void)(size))
#define DRAL_UNPOISON(data, size) ((void)(data), (void)(size))
#endif
