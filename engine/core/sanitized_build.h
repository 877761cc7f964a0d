// Whether this translation unit is compiled with a sanitizer, asked of the compiler itself so that
// it holds however the flags came in (this project's option or a parent project's flags): GCC
// defines __SANITIZE_ADDRESS__, clang answers __has_feature. And how the dispatch loop's pieces
// are inlined: into the loop in every other build, where the loop's speed was measured with them
// inlined; each a function of its own when sanitized, since the optimiser's time on the one loop
// with every piece instrumented inside it grows far faster than the loop does (clang took about
// fifteen minutes for machine_dispatch.cpp so, against seconds for the same code in pieces).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define DRAL_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DRAL_ADDRESS_SANITIZED 1
#endif
#endif

#if defined(DRAL_ADDRESS_SANITIZED)
#define DRAL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(undefined_behavior_sanitizer)
#define DRAL_SANITIZED 1
#endif
#endif

// DRAL_LOOP_INLINE: left to the compiler to inline into the loop; DRAL_LOOP_FORCE_INLINE: always
// inlined there. Both out of line in a sanitized build.
#if defined(DRAL_SANITIZED)
#define DRAL_LOOP_INLINE [[gnu::noinline]]
#define DRAL_LOOP_FORCE_INLINE [[gnu::noinline]]
#else
#define DRAL_LOOP_INLINE inline
#define DRAL_LOOP_FORCE_INLINE [[gnu::always_inline]] inline
#endif
